// The signal analysis window's work on 50,000 rows of two tones, every 1 ms, with splitmix64 noise:
// - FFT as the window runs it (the stretch loaded through the window's view, the calculation, the
//   output's extent), against LoadProcessInput and TFFT::Calculate alone (goal: within 1.2x);
// - the automatic ESPRIT at p = 4 (M = 6 .. 40), against the same 35 TRESPRIT calculations alone
//   (goal: within 1.1x; the peak memory is reported as a counter);
// - a range change (a new method object loaded with the stretch), against LoadProcessInput and
//   SortInputByX alone (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

#include "analysis/graphs/model/Scales.h"
#include "analysis/signal/model/AutoEsprit.h"
#include "analysis/signal/model/SignalMethods.h"
#include "analysis/window/model/ColumnView.h"
#include "analysis/window/model/WindowModel.h"
#include "bench/BenchSupport.h"
#include "data/measurement/MeasureColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/DerivedColumns.h"
#include "data/tables/Table.h"
#include "numerics/processes/RESPRIT.h"

namespace {

constexpr int32_t Rows = 50000;

// splitmix64, uniform in [0, 1).
struct TSplitMix {
  uint64_t State;
  double Uniform() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull, z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  }
};

std::unique_ptr<TTable> TonesTable() {
  auto cols = std::make_unique<TColumnCollection>(10, 5, Rows);
  TSplitMix noise{11};
  std::vector<double> x(Rows), y(Rows);
  for (int32_t r = 0; r < Rows; ++r) {
    x[static_cast<size_t>(r)] = (r + 1) * 0.001;
    const double w = 2 * std::numbers::pi * x[static_cast<size_t>(r)];
    y[static_cast<size_t>(r)] = std::sin(37 * w) + 0.5 * std::sin(113 * w + 1) + 0.1 * (noise.Uniform() - 0.5);
  }
  for (const auto& [name, role, values] : {std::tuple{"t", AxisX, &x}, std::tuple{"v", AxisY1, &y}}) {
    auto c = std::make_unique<TColumnType>(name, "", std::make_unique<TChanDescription>(ChanKind::ValueList, 0, "", nullptr),
                                           3, 0.0, 1.0, 1, 1, 1, 0, 0, 0, false, false, false, role, 1, 0);
    for (int32_t r = 1; r <= Rows; ++r) c->Values->SetValue(r, ValueStatus::Valid, (*values)[static_cast<size_t>(r - 1)]);
    cols->InsertColumn(std::move(c));
  }
  return std::make_unique<TTable>("S", std::move(cols), true, false, false, false, 0, nullptr);
}

TTable& Tones() {
  static std::unique_ptr<TTable> t = (SetCurrentMeasurement(std::make_unique<tMeasureColl>()), TonesTable());
  return *t;
}

void LoadPlain(TProcess& P, double Low = 0, double High = -1) {
  LoadProcessInput(*Tones().Columns, P, 2, 1.0, CurrentMeasurement(), -1, Low, High, 0, -1);
}

void BM_SignalFFTAsTheWindow(benchmark::State& state) {
  TColumnView view(Tones(), 2, {}, {}, {});
  for (auto _ : state) {
    auto fft = SignalMethod(SignalFFT).Creator(0, 1, 0, 1);
    view.LoadProcess(*fft, 1.0, 0, -1);
    fft->Calculate(0, 0, 0);
    TDataRange r;
    PointsMinMax(*fft, r.XMin, r.XMax, r.YMin, r.YMax);
    WidenRange(r.XMin, r.XMax);
    WidenRange(r.YMin, r.YMax);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SignalFFTAsTheWindow)->Unit(benchmark::kMillisecond);

void BM_SignalFFTAlone(benchmark::State& state) {
  for (auto _ : state) {
    TFFT fft;
    LoadPlain(fft);
    fft.Calculate(0, 0, 0);
    benchmark::DoNotOptimize(fft.OutputY.Value(1));
  }
}
BENCHMARK(BM_SignalFFTAlone)->Unit(benchmark::kMillisecond);

void BM_SignalAutoEsprit(benchmark::State& state) {
  tREspritAuto a;
  LoadPlain(a);
  for (auto _ : state) {
    a.Calculate(1, 4, 0);
    benchmark::DoNotOptimize(a.Model.SSR);
  }
  state.counters["BestM"] = a.BestM;
  state.counters["PeakKB"] = static_cast<double>(bench::PeakKilobytes());
}
BENCHMARK(BM_SignalAutoEsprit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SignalEspritCalculationsAlone(benchmark::State& state) {
  TRESPRIT e;
  LoadPlain(e);
  for (auto _ : state) {
    double best = INFINITY;
    for (int32_t m = 6; m <= 40; ++m)
      if (e.Calculate(1, 4, m)) best = std::min(best, e.Model.SSR);
    benchmark::DoNotOptimize(best);
  }
  state.counters["PeakKB"] = static_cast<double>(bench::PeakKilobytes());
}
BENCHMARK(BM_SignalEspritCalculationsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SignalRangeChange(benchmark::State& state) {
  TColumnView view(Tones(), 2, {}, {}, {});
  for (auto _ : state) {
    auto method = SignalMethod(SignalLP).Creator(0, 1, 0, 1);
    view.LoadProcess(*method, 1.0, 5.0, 45.0);
    benchmark::DoNotOptimize(method->InputCount());
  }
}
BENCHMARK(BM_SignalRangeChange)->Unit(benchmark::kMillisecond);

void BM_SignalLoadAndSortAlone(benchmark::State& state) {
  for (auto _ : state) {
    TProcess p;
    LoadPlain(p, 5.0, 45.0);
    p.SortInputByX();
    benchmark::DoNotOptimize(p.InputCount());
  }
}
BENCHMARK(BM_SignalLoadAndSortAlone)->Unit(benchmark::kMillisecond);

}  // namespace
