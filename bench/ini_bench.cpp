// INI files of interface-description size: loading (linear in the file size) and mixed
// lookups of sections and keys, against a plain std::unordered_map of the same keys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/ce/DevicePaths.h"
#include "foundation/settings/KestoIniFile.h"

namespace {

constexpr int kKeysPerSection = 25;
constexpr int kLookups = 100000;

// A device root for the benchmark's files, removed at exit.
bench::BenchRoot& Root() {
  static bench::BenchRoot root("ini-bench");
  return root;
}

std::string SectionName(int s) { return "Port" + std::to_string(s + 1); }
std::string KeyName(int k) { return "Param" + std::to_string(k + 1); }
std::string Value(int s, int k) {
  switch (k % 3) {
    case 0: return std::to_string(s * 100 + k);
    case 1: return std::to_string(s) + "." + std::to_string(k) + "5";
    default: return "Text of item " + std::to_string(k) + " in port " + std::to_string(s);
  }
}

// An interface description with `keys` keys; answers its device path.
std::string MakeFile(int keys) {
  const std::string name = "box" + std::to_string(keys) + ".ini";
  std::ofstream out(Root().Root() / name, std::ios::binary);
  const int sections = (keys + kKeysPerSection - 1) / kKeysPerSection;
  for (int s = 0; s < sections; ++s) {
    out << "[" << SectionName(s) << "]\r\n";
    for (int k = 0; k < kKeysPerSection && s * kKeysPerSection + k < keys; ++k)
      out << KeyName(k) << "=" << Value(s, k) << "\r\n";
    out << "\r\n";
  }
  return "\\" + name;
}

// Mixed lookups of the 1,000-key file: most hit, some miss the key, some the section. Each
// is a pair of indexes into the names below, so both sides read their keys from small tables,
// as the program reads its keys from literals.
constexpr int kSections = 1000 / kKeysPerSection;

struct Names {
  std::vector<std::string> sections;  // the file's, then missing ones
  std::vector<std::string> keys;      // the file's, then missing ones
  Names() {
    for (int s = 0; s < kSections; ++s) sections.push_back(SectionName(s));
    for (int s = 0; s < kSections; ++s) sections.push_back("NoPort" + std::to_string(s));
    for (int k = 0; k < kKeysPerSection; ++k) keys.push_back(KeyName(k));
    for (int k = 0; k < kKeysPerSection; ++k) keys.push_back("Missing" + std::to_string(k));
  }
};

std::vector<std::pair<int, int>> Lookups() {
  std::mt19937 random(42);
  std::vector<std::pair<int, int>> out;
  out.reserve(kLookups);
  for (int i = 0; i < kLookups; ++i) {
    const int kind = static_cast<int>(random() % 20);
    const int s = static_cast<int>(random() % kSections), k = static_cast<int>(random() % kKeysPerSection);
    if (kind < 15)
      out.emplace_back(s, k);
    else if (kind < 18)
      out.emplace_back(s, kKeysPerSection + k);
    else
      out.emplace_back(kSections + s, k);
  }
  return out;
}

void BM_IniLoad(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const std::string path = MakeFile(keys);
  for (auto _ : state) {
    TKestoIniFile ini(path);
    benchmark::DoNotOptimize(ini);
  }
  state.SetComplexityN(keys);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(std::filesystem::file_size(Root().Root() / path.substr(1))));
}
BENCHMARK(BM_IniLoad)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int keys = 1000; keys <= 32000; keys *= 2) b->Arg(keys);
    })
    ->Complexity(benchmark::oN);

void BM_IniLookups(benchmark::State& state) {
  TKestoIniFile ini(MakeFile(1000));
  const Names names;
  const auto lookups = Lookups();
  ini.ReadString("Port1", "Param1", "");  // the hash tables are built by the first lookup
  const std::string none;
  for (auto _ : state) {
    size_t found = 0;
    for (const auto& [s, k] : lookups)
      found += ini.ReadString(names.sections[static_cast<size_t>(s)], names.keys[static_cast<size_t>(k)], none).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_IniLookups);

void BM_UnorderedMapLookups(benchmark::State& state) {
  const Names names;
  std::unordered_map<std::string, std::string> map;
  for (int s = 0; s < kSections; ++s)
    for (int k = 0; k < kKeysPerSection; ++k) map.emplace(names.sections[s] + "\n" + names.keys[k], Value(s, k));
  // Every section and key joined once beforehand.
  std::vector<std::string> joined;
  for (const auto& section : names.sections)
    for (const auto& key : names.keys) joined.push_back(section + "\n" + key);
  const size_t keyCount = names.keys.size();
  const auto lookups = Lookups();
  for (auto _ : state) {
    size_t found = 0;
    for (const auto& [s, k] : lookups) {
      const auto it = map.find(joined[static_cast<size_t>(s) * keyCount + static_cast<size_t>(k)]);
      found += (it == map.end() ? std::string() : it->second).size();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapLookups);

}  // namespace
