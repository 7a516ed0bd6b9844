// Code-page conversion of a 1 MB text both ways, against the system's iconv on the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <random>
#include <stdexcept>
#include <string>

#include "foundation/text/CodePages.h"

namespace {

constexpr size_t kSize = 1 << 20;

// Central European prose: mostly ASCII letters and blanks, every fifth letter accented.
const std::string& Text1250() {
  static const std::string text = [] {
    static const char accented[] = "\xE1\xE8\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E\xC8\x8A";
    std::mt19937 random(1);
    std::string t(kSize, ' ');
    for (char& c : t) {
      const unsigned r = random() % 100;
      c = r < 15 ? ' ' : r < 30 ? accented[random() % 16] : static_cast<char>('a' + random() % 26);
    }
    return t;
  }();
  return text;
}

std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv converter");
  std::string out(in.size() * 3, '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  iconv(cd, &ip, &inLeft, &op, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

void CodePageToUtf8_1MB(benchmark::State& state) {
  const TCodePageTable* table = CodePageTable(1250);
  for (auto _ : state) benchmark::DoNotOptimize(CodePageToUtf8(Text1250(), table));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void IconvToUtf8_1MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Iconv("UTF-8", "CP1250", Text1250()));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void Utf8ToCodePage_1MB(benchmark::State& state) {
  const std::string utf8 = CodePageToUtf8(Text1250(), CodePageTable(1250));
  SetCharset(238);
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToCodePage(utf8));
  state.SetBytesProcessed(state.iterations() * kSize);
}

void IconvFromUtf8_1MB(benchmark::State& state) {
  const std::string utf8 = CodePageToUtf8(Text1250(), CodePageTable(1250));
  for (auto _ : state) benchmark::DoNotOptimize(Iconv("CP1250", "UTF-8", utf8));
  state.SetBytesProcessed(state.iterations() * kSize);
}

}  // namespace

BENCHMARK(CodePageToUtf8_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvToUtf8_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Utf8ToCodePage_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(IconvFromUtf8_1MB)->Unit(benchmark::kMicrosecond);
