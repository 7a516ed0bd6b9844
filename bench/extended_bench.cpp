// Doubles to 10-byte extended reals and back, against a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/text/Extended.h"

namespace {

constexpr size_t kCount = 10'000'000;

const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    std::vector<double> v(kCount);
    for (double& x : v) x = d(random);
    return v;
  }();
  return values;
}

void ExtendedRoundTrip(benchmark::State& state) {
  const auto& values = Values();
  std::vector<uint8_t> bytes(kCount * 10);
  std::vector<double> back(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) {
      const TExtendedBytes e = DoubleToExtendedBytes(values[i]);
      std::memcpy(&bytes[i * 10], e.data(), 10);
    }
    for (size_t i = 0; i < kCount; ++i) back[i] = ExtendedAsBytesToDouble(std::span(&bytes[i * 10], 10));
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The same traffic: eight bytes of each double out into a 10-byte slot and back.
void PlainCopy(benchmark::State& state) {
  const auto& values = Values();
  std::vector<uint8_t> bytes(kCount * 10);
  std::vector<double> back(kCount);
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) std::memcpy(&bytes[i * 10], &values[i], 8);
    benchmark::ClobberMemory();
    for (size_t i = 0; i < kCount; ++i) std::memcpy(&back[i], &bytes[i * 10], 8);
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(ExtendedRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
