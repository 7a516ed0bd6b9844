// The smoothing spline of the spline processes (half order 3, evaluated with order 6) on large
// noisy point lists, with the smoothing parameter chosen by generalized cross-validation.
// Goal: 50,000 points in well under a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "data/processes/SmoothingSpline.h"

namespace {

constexpr int kHalfOrder = 3;
constexpr int kOrder = 2 * kHalfOrder;

struct Points {
  std::vector<double> x, y;
};

Points NoisyPoints(int n) {
  Points p;
  p.x.resize(n);
  p.y.resize(n);
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> jitter(0.5, 1.5);
  std::normal_distribution<double> noise(0.0, 0.2);
  double at = 0.0;
  for (int i = 0; i < n; ++i) {
    at += 0.001 * jitter(gen);
    p.x[i] = at;
    p.y[i] = std::sin(at) + 0.3 * std::sin(7.0 * at) + noise(gen);
  }
  return p;
}

// One automatic fit as the processes make it: fresh matrices, then the search.
void FitGCV(const Points& p, std::vector<double>& smoothed, std::vector<double>& work, double& parameter) {
  const int n = static_cast<int>(p.x.size());
  std::vector<double> weights(n, 1.0);
  std::vector<double> leverages(n, 0.0);
  double gcv = 0.0, ocv = 0.0, df = kHalfOrder + 2;
  parameter = 0.0;
  int err = 0;
  SmoothingSplineFit(n, 1, kHalfOrder, p.x.data(), weights.data(), p.y.data(), smoothed.data(), leverages.data(),
                     gcv, ocv, df, parameter, n, work.data(), SmoothingModeGCV, 0, err);
  if (err != 0) std::abort();
}

void BM_SmoothingFitGCV(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(p.x.size());
  std::vector<double> smoothed(n), work(SmoothingSplineFitWorkSize(n, kHalfOrder));
  double parameter = 0.0;
  for (auto _ : state) {
    FitGCV(p, smoothed, work, parameter);
    benchmark::DoNotOptimize(smoothed.data());
  }
  state.counters["parameter"] = parameter;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SmoothingFitGCV)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The whole automatic spline of a point list: the search, then the curve at every input x.
void BM_SmoothingFitGCVAndEvaluate(benchmark::State& state) {
  const Points p = NoisyPoints(static_cast<int>(state.range(0)));
  const int n = static_cast<int>(p.x.size());
  std::vector<double> smoothed(n), values(n), work(SmoothingSplineFitWorkSize(n, kHalfOrder));
  std::vector<double> evalWork(SmoothingSplineEvalWorkSize(n, kOrder));
  double parameter = 0.0;
  for (auto _ : state) {
    FitGCV(p, smoothed, work, parameter);
    int err = 0;
    SmoothingSplineEval(n, n, 1, kOrder, 0, p.x.data(), smoothed.data(), p.x.data(), values.data(), evalWork.data(),
                        err);
    if (err != 0) std::abort();
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SmoothingFitGCVAndEvaluate)->Arg(50000)->Unit(benchmark::kMillisecond);

// A long uniform recording of a slow signal (0.4 Hz over 10 s, noise 0.05): heavy smoothing of
// many points, where most trials of the search are fitted in twice the precision of a double.
void BM_SmoothingFitGCVSlowSignal(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Points p;
  p.x.resize(n);
  p.y.resize(n);
  std::mt19937 gen(11);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int i = 0; i < n; ++i) {
    p.x[i] = 10.0 * i / (n - 1);
    p.y[i] = std::sin(2 * M_PI * 0.4 * p.x[i]) + noise(gen);
  }
  std::vector<double> smoothed(n), work(SmoothingSplineFitWorkSize(n, kHalfOrder));
  double parameter = 0.0;
  for (auto _ : state) {
    FitGCV(p, smoothed, work, parameter);
    benchmark::DoNotOptimize(smoothed.data());
  }
  state.counters["parameter"] = parameter;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SmoothingFitGCVSlowSignal)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
