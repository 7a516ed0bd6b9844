// 1,048,576 raw words through the default, the two-point and the barometer conversions, beside a
// plain loop that applies the same linear map (values and times) to the same words in the same
// run. Goal: the linear conversions within 2x of the plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdk/conversion/ConvertSamples.h"

namespace {

constexpr std::size_t kWords = 1u << 20;
constexpr float kGain = 20.0f / 16383.0f, kOffset = -10.0f, kScale = 1.0f, kZero = 0.25f, kTimeFactor = 1e-6f;

struct Samples {
  std::vector<std::uint32_t> raw = std::vector<std::uint32_t>(kWords);
  std::vector<std::uint32_t> times = std::vector<std::uint32_t>(kWords);
  std::vector<float> values = std::vector<float>(kWords);
  std::vector<float> outTimes = std::vector<float>(kWords);
  Samples() {
    for (std::size_t i = 0; i < kWords; ++i) {
      raw[i] = static_cast<std::uint32_t>((i * 7919) & 0x3FFF);
      times[i] = static_cast<std::uint32_t>(i * 100);
    }
  }
};

Samples& Data() {
  static Samples samples;
  return samples;
}

bexil::ConversionParameters Record(std::int32_t type) {
  bexil::ConversionParameters p{};
  p.SetInt(bexil::PType, type);
  p.SetInt(bexil::PItemWidth, 2);
  p.SetInt(bexil::PItemCount, 1);
  p.SetInt(bexil::PSubChannels, 1);
  p.SetFloat(bexil::PGain, kGain);
  p.SetFloat(bexil::POffset, kOffset);
  p.SetFloat(bexil::PScale, kScale);
  p.SetFloat(bexil::PZero, kZero);
  p.SetFloat(bexil::PTimeFactor, kTimeFactor);
  return p;
}

void Run(benchmark::State& state, const bexil::ConversionParameters& p, std::int32_t samples) {
  Samples& d = Data();
  for (auto _ : state) {
    bexil::ConvertSamples(0, samples, d.raw.data(), d.times.data(), d.values.data(), d.outTimes.data(), 0, &p,
                          nullptr);
    benchmark::DoNotOptimize(d.values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kWords));
}

void PlainLinearLoop(benchmark::State& state) {
  Samples& d = Data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kWords; ++i) {
      d.values[i] = (static_cast<float>(static_cast<std::int32_t>(d.raw[i])) * kGain + kOffset) * kScale + kZero;
      d.outTimes[i] = static_cast<float>(static_cast<std::int32_t>(d.times[i])) * kTimeFactor;
    }
    benchmark::DoNotOptimize(d.values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kWords));
}

void DefaultConversion(benchmark::State& state) { Run(state, Record(0), static_cast<std::int32_t>(kWords)); }

void TwoPointConversion(benchmark::State& state) {
  bexil::ConversionParameters p = Record(2);
  p.SetFloat(bexil::PValues, -10.0f);
  p.SetFloat(bexil::PValues + 1, 10.0f);
  p.SetInt(bexil::PRawPoints, 0);
  p.SetInt(bexil::PRawPoints + 1, 16383);
  Run(state, p, static_cast<std::int32_t>(kWords));
}

// Three items a sample, all three values delivered.
void BarometerConversion(benchmark::State& state) {
  bexil::ConversionParameters p = Record(12);
  p.SetInt(bexil::PItemCount, 3);
  p.SetInt(bexil::PSubChannels, 3);
  p.SetInt(bexil::PAllSubChannels, 1);
  const std::int32_t coefficients[11] = {408, -72, -14383, 32741, 32757, 23153, 6190, 4, -32768, -8711, 2868};
  for (int i = 0; i < 11; ++i) p.SetInt(bexil::PCalibrationForm + i, coefficients[i]);
  p.SetFloat(bexil::PValues + 6, 1013.25f);
  Samples& d = Data();
  for (std::size_t i = 0; i + 2 < kWords; i += 3) {
    d.raw[i] = 27898;
    d.raw[i + 1] = 23843 + static_cast<std::uint32_t>(i % 512);
    d.raw[i + 2] = 0;
  }
  Run(state, p, static_cast<std::int32_t>(kWords / 3));
  for (std::size_t i = 0; i < kWords; ++i) d.raw[i] = static_cast<std::uint32_t>((i * 7919) & 0x3FFF);
}

}  // namespace

BENCHMARK(PlainLinearLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(DefaultConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(TwoPointConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BarometerConversion)->Unit(benchmark::kMicrosecond);
