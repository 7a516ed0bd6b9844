// A million readings through a prepared 16-point spline calibration, as a slowly changing
// signal (a slow sine, so the segment search mostly stays where it was) and in random order,
// beside a plain Horner cubic on the same values in the same run; each value is stored, as the
// run stores every converted reading. Goal: the slow sine within 3x of the plain cubic, and no
// allocation while converting (the "allocations" counter).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "interface/calibration/CalibrationRec.h"

namespace {

std::atomic<std::size_t> gAllocations{0};

constexpr std::size_t kReadings = 1'000'000;

struct Readings {
  std::vector<double> slow = std::vector<double>(kReadings);
  std::vector<double> random = std::vector<double>(kReadings);
  Readings() {
    std::mt19937_64 generator(36);
    std::uniform_real_distribution<double> uniform(0.0, 10.0);
    for (std::size_t i = 0; i < kReadings; ++i) {
      // Five periods over the whole range.
      slow[i] = 5.0 + 4.9 * std::sin(2.0 * M_PI * 5.0 * static_cast<double>(i) / kReadings);
      random[i] = uniform(generator);
    }
  }
};

const Readings& Data() {
  static const Readings readings;
  return readings;
}

std::unique_ptr<tCalibrationRec> Spline() {
  auto r = NewCalibrationRec();
  r->FunctionType = 3;
  r->InputType = 2;
  r->NumPoints = 16;
  for (int i = 0; i < 16; ++i) {
    const double x = 10.0 * i / 15.0;
    r->PointX[i] = x;
    r->PointY[i] = 20.0 + 3.0 * x + 0.5 * std::sin(x);
  }
  PrepareCalibration(*r);
  return r;
}

void Convert(benchmark::State& state, const std::vector<double>& values) {
  auto rec = Spline();
  std::vector<double> out(values.size());
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = gAllocations.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = CalibratedValue(values[i], rec.get(), 0.0);
    allocations += gAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
  state.counters["allocations"] = static_cast<double>(allocations);
}

void SplineSlowSine(benchmark::State& state) { Convert(state, Data().slow); }
void SplineRandomOrder(benchmark::State& state) { Convert(state, Data().random); }

// The same cubic a spline segment evaluates, without the record; one reading at a time, as the
// conversion takes them, not several in one vector instruction.
[[gnu::optimize("no-tree-vectorize")]] void PlainHornerCubic(benchmark::State& state) {
  const std::vector<double>& values = Data().slow;
  std::vector<double> out(values.size());
  volatile double c3 = 0.01, c2 = -0.2, c1 = 3.1, c0 = 20.0;
  const double a = c3, b = c2, c = c1, d = c0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = ((a * values[i] + b) * values[i] + c) * values[i] + d;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}

BENCHMARK(PlainHornerCubic)->Unit(benchmark::kMillisecond);
BENCHMARK(SplineSlowSine)->Unit(benchmark::kMillisecond);
BENCHMARK(SplineRandomOrder)->Unit(benchmark::kMillisecond);

}  // namespace

// Every allocation of the program is counted; the conversions must make none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
