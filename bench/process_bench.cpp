// The point-list processes on large noisy lists, as the derived columns use them. Goals on
// 50,000 points: the smoothing spline with its automatic factor under a second; the filter
// linear in the number of points for any width; derivative and integral under 5 ms; the filter
// of a small window, the integral, the derivative and the histogram, loading included
// (BM_*Loaded), at least as fast as numpy's and scipy's forms on ready arrays.
//
// process_reference_bench.py beside this file times the scipy and numpy counterparts on the
// same data (scripts/bench runs it where /usr/bin/python3 has scipy).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/processes/FilterProcess.h"
#include "data/processes/SplineProcess.h"

namespace {

// splitmix64, so that the Python side draws the very same numbers.
struct Noise {
  uint64_t state;
  double Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
};

// x rises by 0.5..1.5 ms a step; y is a slow wave with a faster one and uniform noise.
struct Points {
  std::vector<double> x, y;
};

Points NoisyPoints(int n) {
  Points p;
  Noise noise{42};
  double at = 0.0;
  for (int i = 0; i < n; ++i) {
    at += 0.001 * (0.5 + noise.Next());
    p.x.push_back(at);
    p.y.push_back(std::sin(at) + 0.3 * std::sin(7.0 * at) + 0.4 * (noise.Next() - 0.5));
  }
  return p;
}

// As a derived column loads its process: room for the table's rows, then row by row.
void Load(TProcess& process, const Points& p) {
  process.ClearInput();
  process.ReserveInput(static_cast<int32_t>(p.x.size()));
  for (size_t i = 0; i < p.x.size(); ++i) process.AddPointForRow(static_cast<int32_t>(i) + 1, p.x[i], p.y[i]);
  process.SortInputByX();
}

// Loading, sorting and the automatic fit, as a derived column builds its spline.
void BM_SplineAutomatic(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TSpline spline;
    Load(spline, p);
    if (!spline.Calculate(0, -1.0, 0)) state.SkipWithError("spline failed");
    benchmark::DoNotOptimize(spline.OutputY.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplineAutomatic)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The spline's curve at one x: each call solves the interpolation again.
void BM_SplineValueAt(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  TSpline spline;
  Load(spline, p);
  spline.Calculate(0, 1.0, 0);
  const double at = p.x[p.x.size() / 3];
  for (auto _ : state) benchmark::DoNotOptimize(spline.ValueAt(at));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplineValueAt)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Arguments: points, half-width. The time per point must not grow with the width.
void BM_Filter(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  tfilter filter;
  Load(filter, p);
  for (auto _ : state) {
    filter.Calculate(static_cast<int32_t>(state.range(1)), 0, 0);
    benchmark::DoNotOptimize(filter.OutputY.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Filter)
    ->Args({10000, 1})
    ->Args({10000, 16})
    ->Args({10000, 1000})
    ->Args({50000, 1})
    ->Args({50000, 5})
    ->Args({50000, 16})
    ->Args({50000, 17})
    ->Args({50000, 100})
    ->Args({50000, 5000})
    ->Args({50000, 24999})
    ->Unit(benchmark::kMillisecond);

template <class TKind>
void BM_Single(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  TKind process;
  Load(process, p);
  for (auto _ : state) {
    process.Calculate(0, 1.0, 0);
    benchmark::DoNotOptimize(process.OutputY.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Single<tintegral>)->Name("BM_Integral")->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Single<tderivative>)->Name("BM_Derivative")->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Single<t2ndDerivative>)->Name("BM_SecondDerivative")->Arg(50000)->Unit(benchmark::kMillisecond);

// A derived column's whole job: a new process, its points loaded row by row and sorted, then
// the calculation. Compared with numpy and scipy in process_reference_bench.py (the arrays
// there are given; here they are loaded as the program loads them).
template <class TKind>
void BM_LoadedAndCalculated(benchmark::State& state, int32_t count, double a, double b) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TKind process;
    Load(process, p);
    process.Calculate(count, a, b);
    benchmark::DoNotOptimize(process.OutputY.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_FilterLoaded(benchmark::State& state) { BM_LoadedAndCalculated<tfilter>(state, 5, 0.0, 0.0); }
void BM_IntegralLoaded(benchmark::State& state) { BM_LoadedAndCalculated<tintegral>(state, 0, 1.0, 0.0); }
void BM_DerivativeLoaded(benchmark::State& state) { BM_LoadedAndCalculated<tderivative>(state, 0, 0.0, 0.0); }
void BM_HistogramLoaded(benchmark::State& state) { BM_LoadedAndCalculated<thistogram>(state, 20, -1.5, 1.5); }
BENCHMARK(BM_FilterLoaded)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegralLoaded)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DerivativeLoaded)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramLoaded)->Arg(50000)->Unit(benchmark::kMillisecond);

// Arguments: points, bins.
void BM_Histogram(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  thistogram histogram;
  Load(histogram, p);
  for (auto _ : state) {
    histogram.Calculate(static_cast<int32_t>(state.range(1)), -1.5, 1.5);
    benchmark::DoNotOptimize(histogram.OutputY.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Histogram)->Args({50000, 20})->Args({50000, 50000})->Unit(benchmark::kMillisecond);

// Loading and sorting alone: a rising list is left as it is, a shuffled one is sorted.
void BM_LoadAndSort(benchmark::State& state) {
  Points p = NoisyPoints(static_cast<int>(state.range(0)));
  if (state.range(1)) {
    Noise noise{7};
    for (size_t i = p.x.size() - 1; i > 0; --i) std::swap(p.x[i], p.x[static_cast<size_t>(noise.Next() * (i + 1))]);
  }
  for (auto _ : state) {
    TProcess process;
    Load(process, p);
    benchmark::DoNotOptimize(process.InputX.Value(1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAndSort)->Args({50000, 0})->Args({50000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
