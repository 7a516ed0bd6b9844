#include "data/processes/SmoothingSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "data/tests/reference/SmoothingReference.inc"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One call of the fit with its own arrays; results start as sentinels so that untouched outputs
// can be told apart.
struct Fit {
  int N, M, sets;
  std::vector<double> x, wx, y, c, h, work;
  double gcv = -123.0, ocv = -123.0, df = -123.0, p = 0.0;
  int err = -999;

  Fit(std::vector<double> xs, std::vector<double> ys, int m, int dataSets = 1)
      : N(static_cast<int>(xs.size())), M(m), sets(dataSets), x(std::move(xs)), wx(N, 1.0), y(std::move(ys)),
        c(y.size(), -7.0), h(N, -7.0), work(std::max<long>(1, SmoothingSplineFitWorkSize(N, m)), 0.0) {}

  int Run(int mode, double parameter, double dfIn = 0.0, double dfLimit = -1.0, int prepared = 0) {
    p = parameter;
    df = dfIn;
    SmoothingSplineFit(N, sets, M, x.data(), wx.data(), y.data(), c.data(), h.data(), gcv, ocv, df, p,
                       dfLimit < 0 ? N : dfLimit, work.data(), mode, prepared, err);
    return err;
  }
};

std::vector<double> Range(int n, double from = 0.0) {
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

std::vector<double> Eval(const std::vector<double>& x, const std::vector<double>& c, int k, int deriv,
                         const std::vector<double>& t, int* errOut = nullptr) {
  const int n = static_cast<int>(x.size());
  std::vector<double> work(std::max<long>(1, SmoothingSplineEvalWorkSize(n, k)), 0.0);
  std::vector<double> v(t.size(), -7.0);
  int err = -999;
  SmoothingSplineEval(n, static_cast<int>(t.size()), 1, k, deriv, x.data(), c.data(), t.data(), v.data(),
                      work.data(), err);
  if (errOut)
    *errOut = err;
  else
    EXPECT_EQ(err, 0);
  return v;
}

// x = 0..9, y = i^2 mod 7: the worked example of the solver.
Fit ModSevenExample() { return Fit(Range(10), {0, 1, 4, 2, 2, 4, 1, 0, 1, 4}, 3); }

TEST(SmoothingSplineFit, WorkedExampleGivenParameter) {
  Fit f = ModSevenExample();
  ASSERT_EQ(f.Run(SmoothingModeGivenParameter, 1.0), 0);
  const double expected[] = {-0.119841, 1.668549, 2.667751, 2.880411, 2.832847,
                             2.437744,  1.331169, 0.417533, 1.029673, 3.854165};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(f.c[i], expected[i], 5e-7) << i;
  EXPECT_NEAR(f.df, 5.511319, 5e-7);
  EXPECT_NEAR(f.gcv, 3.202146, 5e-7);
  EXPECT_NEAR(f.ocv, 2.642517, 5e-7);
  EXPECT_EQ(f.p, 1.0);

  // The curve through the smoothed values, and its slope at the data.
  const auto at = Eval(f.x, f.c, 6, 0, {0.5, 4.5});
  EXPECT_NEAR(at[0], 0.814762, 5e-7);
  EXPECT_NEAR(at[1], 2.718555, 5e-7);
  const double slopes[] = {1.775075, 1.506289, 0.515884, 0.019099, -0.127012,
                           -0.776757, -1.250301, -0.341318, 1.690380, 3.868988};
  const auto d1 = Eval(f.x, f.c, 6, 1, f.x);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(d1[i], slopes[i], 5e-7) << i;
  const auto through = Eval(f.x, f.c, 6, 0, f.x);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(through[i], f.c[i], 1e-13) << "through the smoothed values " << i;
}

TEST(SmoothingSplineFit, WorkedExampleGCVSearch) {
  Fit f = ModSevenExample();
  ASSERT_EQ(f.Run(SmoothingModeGCV, 0.0, 5.0), 0);
  EXPECT_NEAR(f.p, 11.4937, 5e-5);
  EXPECT_NEAR(f.df, 4.2196, 5e-5);
  EXPECT_EQ(f.gcv, -123.0) << "a search leaves the caller's GCV alone";

  // C, H and DF are those of the fit at the P it reports.
  Fit again = ModSevenExample();
  ASSERT_EQ(again.Run(SmoothingModeGivenParameter, f.p), 0);
  EXPECT_EQ(again.c, f.c);
  EXPECT_EQ(again.h, f.h);
  EXPECT_EQ(again.df, f.df);
  EXPECT_EQ(again.ocv, f.ocv);

  // It has landed on a minimum of GCV.
  for (double factor : {1.25, 0.8}) {
    Fit near = ModSevenExample();
    ASSERT_EQ(near.Run(SmoothingModeGivenParameter, f.p * factor), 0);
    EXPECT_GT(near.gcv, again.gcv) << factor;
  }
}

TEST(SmoothingSplineFit, SearchTriesTheStartThenTheGoldenStepTowardsTheTop) {
  // The search writes P before each trial fit and stops at a criterion that is not finite. Scaled
  // by 4e153 the example's residual sum of squares overflows already at the first trial; by 3e153
  // only at the second, smoother one (its RSS is 1.43 times the first's).
  const struct {
    double scale, exponent;
  } cases[] = {{4e153, 2.5}, {3e153, 7.657}};
  for (const auto& c : cases) {
    Fit f = ModSevenExample();
    for (double& v : f.y) v *= c.scale;
    EXPECT_EQ(f.Run(SmoothingModeGCV, 0.0), 8) << c.exponent;
    // r from the prepared matrices: the diagonals of R and S lead their blocks of Work.
    const int cols = f.N - f.M;
    const double r = std::accumulate(f.work.begin(), f.work.begin() + cols, 0.0) /
                     std::accumulate(f.work.begin() + f.M * cols, f.work.begin() + (f.M + 1) * cols, 0.0);
    EXPECT_NEAR(f.p / (r * std::exp(2.772589 * c.exponent)), 1.0, 1e-12) << c.exponent;
  }
}

TEST(SmoothingSplineFit, LeaveOneOutSearchLandsOnAMinimum) {
  Fit f = ModSevenExample();
  ASSERT_EQ(f.Run(SmoothingModeLeaveOneOut, 0.0), 0);
  for (double factor : {1.25, 0.8}) {
    Fit near = ModSevenExample();
    ASSERT_EQ(near.Run(SmoothingModeGivenParameter, f.p * factor), 0);
    EXPECT_GT(near.ocv, f.ocv) << factor;
  }
}

TEST(SmoothingSplineFit, DegreesOfFreedomTargetAndLimit) {
  // 14 scattered points.
  std::vector<double> x, y;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> step(0.2, 1.0), noise(-0.5, 0.5);
  double at = 0.0;
  for (int i = 0; i < 14; ++i) {
    at += step(gen);
    x.push_back(at);
    y.push_back(std::sin(at) + noise(gen));
  }
  Fit target(x, y, 3);
  ASSERT_EQ(target.Run(SmoothingModeDegreesOfFreedom, 0.0, 5.0), 0);
  EXPECT_NEAR(target.df, 5.0, 0.02);

  // A cross-validation search whose degrees of freedom exceed the limit is redone for the limit.
  Fit gcv = ModSevenExample();
  ASSERT_EQ(gcv.Run(SmoothingModeGCV, 0.0, 0.0, 3.5), 0);
  EXPECT_NEAR(gcv.df, 3.5, 0.02);
  Fit below = ModSevenExample();
  ASSERT_EQ(below.Run(SmoothingModeGCV, 0.0, 0.0, 4.5), 0);
  EXPECT_NEAR(below.df, 4.2196, 5e-5) << "a limit above the result changes nothing";
}

TEST(SmoothingSplineFit, PolynomialsBelowTheHalfOrderAreNotSmoothed) {
  Fit line(Range(10), {}, 3);
  for (double xi : line.x) line.y.push_back(2 * xi + 1);
  line.c.assign(10, 0.0);
  ASSERT_EQ(line.Run(SmoothingModeGivenParameter, 1.0), 0);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(line.c[i], line.y[i], 1e-12) << i;
  EXPECT_NEAR(line.gcv, 0.0, 1e-24);
  EXPECT_NEAR(line.df, 5.5113, 5e-5);

  Fit parabola(Range(9), {}, 3);
  for (double xi : parabola.x) parabola.y.push_back(xi * xi);
  parabola.c.assign(9, 0.0);
  ASSERT_EQ(parabola.Run(SmoothingModeGivenParameter, 1.0), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(parabola.c[i], parabola.y[i], 1e-11) << i;

  // The evaluation reproduces x^2 and its derivatives, inside and beyond both ends (the end
  // pieces are continued; below x_1 the first one, rather than dividing by zero).
  const std::vector<double> t = {-2.0, -1.0, 0.0, 0.3, 2.5, 4.0, 7.9, 8.0, 9.0, 10.0};
  for (int deriv = 0; deriv < 6; ++deriv) {
    const auto v = Eval(parabola.x, parabola.c, 6, deriv, t);
    for (std::size_t j = 0; j < t.size(); ++j) {
      const double expected = deriv == 0 ? t[j] * t[j] : deriv == 1 ? 2 * t[j] : deriv == 2 ? 2.0 : 0.0;
      EXPECT_NEAR(v[j], expected, 1e-8) << "deriv " << deriv << " at " << t[j];
    }
  }
}

TEST(SmoothingSplineFit, ExtremeParameters) {
  // P = 0 interpolates; with nothing left out there is no leave-one-out residual or GCV, and the
  // fit says so with NaN instead of dividing by zero.
  Fit zero = ModSevenExample();
  ASSERT_EQ(zero.Run(SmoothingModeGivenParameter, 0.0), 0);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(zero.c[i], zero.y[i], 1e-12) << i;
  EXPECT_NEAR(zero.df, 10.0, 1e-9);
  EXPECT_TRUE(std::isnan(zero.ocv));
  EXPECT_TRUE(std::isnan(zero.gcv));

  // A very large P approaches the least-squares polynomial of degree M - 1: equal second
  // differences, and residuals orthogonal to 1, x and x^2.
  Fit large = ModSevenExample();
  ASSERT_EQ(large.Run(SmoothingModeGivenParameter, 1e9), 0);
  for (int i = 1; i + 1 < 10; ++i)
    EXPECT_NEAR(large.c[i + 1] - 2 * large.c[i] + large.c[i - 1], large.c[2] - 2 * large.c[1] + large.c[0], 1e-6);
  for (int power = 0; power < 3; ++power) {
    double moment = 0.0;
    for (int i = 0; i < 10; ++i) moment += (large.y[i] - large.c[i]) * std::pow(large.x[i], power);
    EXPECT_NEAR(moment, 0.0, 1e-8) << power;
  }
  EXPECT_NEAR(large.df, 3.0, 1e-6);

  // An infinite P has no fit: the factor's pivots are not numbers, which is reported, not
  // passed on as smoothed values.
  Fit infinite = ModSevenExample();
  EXPECT_LT(infinite.Run(SmoothingModeGivenParameter, std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(infinite.c, std::vector<double>(10, -7.0));
  EXPECT_EQ(infinite.df, 0.0);
}

// A slow sine of 0.4 Hz sampled over 10 s with noise 0.05: a long lab recording.
Fit SlowSine(int n) {
  std::vector<double> x(n), y(n);
  std::mt19937 gen(11);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int i = 0; i < n; ++i) {
    x[i] = 10.0 * i / (n - 1);
    y[i] = std::sin(2 * M_PI * 0.4 * x[i]) + noise(gen);
  }
  return Fit(x, y, 3);
}

// Heavy smoothing of many points weighs p S far above R: in doubles R + p S was p S alone, the
// band factor met a non-positive pivot and the search ended without a fit.
TEST(SmoothingSplineFit, LongRecordingsAreSmoothed) {
  Fit f = SlowSine(50000);
  ASSERT_EQ(f.Run(SmoothingModeGCV, 0.0), 0);
  double squares = 0.0;
  for (int i = 0; i < f.N; ++i) squares += std::pow(f.c[i] - std::sin(2 * M_PI * 0.4 * f.x[i]), 2);
  EXPECT_LT(std::sqrt(squares / f.N), 0.005) << "the curve follows the sine, not the noise";
  EXPECT_GT(f.df, 20.0);
  EXPECT_LT(f.df, 80.0);

  // It has landed on a minimum of GCV.
  Fit at = SlowSine(50000);
  ASSERT_EQ(at.Run(SmoothingModeGivenParameter, f.p), 0);
  for (double factor : {1.5, 1 / 1.5}) {
    Fit near = SlowSine(50000);
    ASSERT_EQ(near.Run(SmoothingModeGivenParameter, f.p * factor), 0);
    EXPECT_GT(near.gcv, at.gcv) << factor;
  }
}

TEST(SmoothingSplineFit, HeavySmoothingOfManyPoints) {
  // Towards the top of the search range the fit approaches the least-squares parabola: residuals
  // orthogonal to 1, x and x^2, and three degrees of freedom.
  for (double p : {10.0, 1e6, 1e12}) {
    Fit f = SlowSine(10000);
    ASSERT_EQ(f.Run(SmoothingModeGivenParameter, p), 0) << p;
    for (int power = 0; power < 3; ++power) {
      double moment = 0.0, scale = 0.0;
      for (int i = 0; i < f.N; ++i) {
        moment += (f.y[i] - f.c[i]) * std::pow(f.x[i], power);
        scale += std::fabs(f.y[i] - f.c[i]) * std::pow(f.x[i], power);
      }
      EXPECT_LT(std::fabs(moment), 1e-9 * scale) << p << " power " << power;
    }
    EXPECT_GT(f.df, 3.0) << p;
    if (p == 1e12) {
      EXPECT_NEAR(f.df, 3.0, 1e-3);
    }
  }
}

TEST(SmoothingSplineFit, TrialsThatCannotBeSolvedDoNotEndTheSearch) {
  // A hostile column: the second half of the abscissae 1e300 apart. From the second trial on the
  // penalty overflows and the band factor fails; the search answers the best trial it solved.
  std::vector<double> x(40), y(40);
  std::mt19937 gen(1);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int i = 0; i < 40; ++i) {
    x[i] = i < 20 ? i : 20 + (i - 19) * 1e300;
    y[i] = std::sin(0.5 * i) + noise(gen);
  }
  Fit search(x, y, 3);
  ASSERT_EQ(search.Run(SmoothingModeGCV, 0.0), 0);
  EXPECT_TRUE(std::isfinite(search.p));
  // The answer is the fit at the parameter it reports, and a larger parameter cannot be solved.
  Fit at(x, y, 3);
  ASSERT_EQ(at.Run(SmoothingModeGivenParameter, search.p), 0);
  EXPECT_EQ(at.c, search.c);
  EXPECT_EQ(at.df, search.df);
  Fit above(x, y, 3);
  EXPECT_LT(above.Run(SmoothingModeGivenParameter, search.p * 1e6), 0);

  // Data that no trial can solve are still refused.
  for (double& v : x) v *= 1e300;
  Fit none(x, y, 3);
  EXPECT_NE(none.Run(SmoothingModeGCV, 0.0), 0);
}

TEST(SmoothingSplineFit, ArgumentErrors) {
  struct Case {
    const char* what;
    std::vector<double> x;
    int m = 3;
    int sets = 1;
    double p = 1.0;
    int mode = SmoothingModeGivenParameter;
    std::vector<double> wx = {};
    int err;
  };
  const std::vector<double> eight = Range(8);
  const Case cases[] = {
      {"no point", {}, 3, 1, 1.0, 1, {}, 1},
      {"one point", {0.0}, 3, 1, 1.0, 1, {}, 1},
      {"N = 2M + 1", Range(7), 3, 1, 1.0, 1, {}, 1},
      {"N = 2M + 2", eight, 3, 1, 1.0, 1, {}, 0},
      {"M = 1", eight, 1, 1, 1.0, 1, {}, 2},
      {"M = 11", Range(30), 11, 1, 1.0, 1, {}, 2},
      {"M = 10", Range(22), 10, 1, 1.0, 1, {}, 0},
      {"no data set", eight, 3, 0, 1.0, 1, {}, 3},
      {"P < 0", eight, 3, 1, -1.0, 1, {}, 4},
      {"P < 0 in a search", eight, 3, 1, -1.0, 3, {}, 4},
      {"P not a number", eight, 3, 1, kNaN, 1, {}, 4},
      {"unknown mode", eight, 3, 1, 1.0, 5, {}, 7},
      {"mode 0", eight, 3, 1, 1.0, 0, {}, 7},
      {"three equal x", {0, 1, 2, 3, 3, 3, 4, 5}, 3, 1, 1.0, 1, {}, 5},
      {"decreasing x", {7, 6, 5, 4, 3, 2, 1, 0}, 3, 1, 1.0, 1, {}, 5},
      {"two equal x", {0, 1, 2, 3, 3, 4, 5, 6}, 3, 1, 1.0, 1, {}, 5},
      {"unordered x", {0, 2, 1, 3, 4, 5, 6, 7}, 3, 1, 1.0, 1, {}, 5},
      {"x not a number", {0, 1, 2, kNaN, 4, 5, 6, 7}, 3, 1, 1.0, 1, {}, 5},
      // Equally spaced but for an infinite last x: no fit of the other points passes as this one.
      {"last x infinite", {0, 1, 2, 3, 4, 5, 6, 7, 8, kInf}, 3, 1, 1.0, 1, {}, 5},
      {"first x infinite", {-kInf, 1, 2, 3, 4, 5, 6, 7}, 3, 1, 1.0, 1, {}, 5},
      {"zero variance factor", eight, 3, 1, 1.0, 1, {1, 1, 0, 1, 1, 1, 1, 1}, 6},
      {"variance factor not a number", eight, 3, 1, 1.0, 1, {1, 1, 1, 1, 1, 1, 1, kNaN}, 6},
      {"the later point's code stays", {0, 1, 2, 3, 4, 5, 5, 6}, 3, 1, 1.0, 1, {1, 1, -1, 1, 1, 1, 1, 1}, 5},
      {"the later point's code stays", {0, 1, 1, 3, 4, 5, 6, 7}, 3, 1, 1.0, 1, {1, 1, 1, 1, 1, 1, -1, 1}, 6},
  };
  for (const Case& c : cases) {
    std::vector<double> y(c.x.size() * std::max(c.sets, 1));
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::sin(static_cast<double>(i));
    Fit f(c.x, y, c.m, c.sets);
    if (!c.wx.empty()) f.wx = c.wx;
    EXPECT_EQ(f.Run(c.mode, c.p, 5.0), c.err) << c.what;
    if (c.err != 0) {
      EXPECT_EQ(f.c, std::vector<double>(f.c.size(), -7.0)) << c.what;
      EXPECT_EQ(f.df, 5.0) << c.what;
    }
  }
}

TEST(SmoothingSplineFit, SearchOnDataThatAreNotNumbersEnds) {
  // GCV and leave-one-out of NaN data are NaN; the search reports it instead of walking forever.
  for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
    for (int mode : {SmoothingModeGCV, SmoothingModeLeaveOneOut}) {
      Fit f = ModSevenExample();
      f.y[4] = bad;
      EXPECT_EQ(f.Run(mode, 0.0), 8) << bad << " mode " << mode;
    }
  }
}

TEST(SmoothingSplineFit, DataSetsAndPreparedMatrices) {
  Fit first = ModSevenExample();
  Fit second(Range(10), {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, 3);
  ASSERT_EQ(first.Run(SmoothingModeGivenParameter, 2.0), 0);
  ASSERT_EQ(second.Run(SmoothingModeGivenParameter, 2.0), 0);

  std::vector<double> both(first.y);
  both.insert(both.end(), second.y.begin(), second.y.end());
  Fit two(Range(10), both, 3, 2);
  ASSERT_EQ(two.Run(SmoothingModeGivenParameter, 2.0), 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_DOUBLE_EQ(two.c[i], first.c[i]);
    EXPECT_DOUBLE_EQ(two.c[10 + i], second.c[i]);
    EXPECT_DOUBLE_EQ(two.h[i], first.h[i]);
  }
  EXPECT_DOUBLE_EQ(two.df, first.df);
  EXPECT_NEAR(two.ocv, first.ocv + second.ocv, 1e-12 * two.ocv);
  EXPECT_NEAR(two.gcv, (first.gcv + second.gcv) / 4, 1e-12 * two.gcv);

  // A second call on the matrices the first one left in Work, with other data and parameter.
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(0.1, 1.0);
  std::vector<double> x(30), y(30), y2(30), wx(30);
  double at = 0.0;
  for (int i = 0; i < 30; ++i) {
    at += u(gen);
    x[i] = at;
    y[i] = std::cos(at) + u(gen);
    y2[i] = at * u(gen);
    wx[i] = u(gen) + 0.5;
  }
  Fit reused(x, y, 4);
  reused.wx = wx;
  ASSERT_EQ(reused.Run(SmoothingModeGivenParameter, 3.0), 0);
  reused.y = y2;
  ASSERT_EQ(reused.Run(SmoothingModeGCV, 0.0, 0.0, -1.0, 1), 0);
  Fit fresh(x, y2, 4);
  fresh.wx = wx;
  ASSERT_EQ(fresh.Run(SmoothingModeGCV, 0.0), 0);
  EXPECT_EQ(reused.c, fresh.c);
  EXPECT_EQ(reused.p, fresh.p);
  EXPECT_EQ(reused.df, fresh.df);
}

// Against scipy's cubic smoothing spline (M = 2) and a dense solve of the same penalised least
// squares problem (M >= 3); see reference/gen_smoothing.py.
TEST(SmoothingSplineFit, MatchesReferences) {
  for (const SmoothingFitReference& r : kSmoothingFitReferences) {
    Fit f(r.X, r.Y, r.M);
    f.wx = r.WX;
    ASSERT_EQ(f.Run(SmoothingModeGivenParameter, r.P), 0) << r.name;
    const double scale = std::max(1.0, std::abs(*std::max_element(r.Y.begin(), r.Y.end(),
                                                                  [](double a, double b) { return std::abs(a) < std::abs(b); })));
    for (int i = 0; i < f.N; ++i) {
      EXPECT_NEAR(f.c[i], r.C[i], 1e-9 * scale) << r.name << " C " << i;
      EXPECT_NEAR(f.h[i], r.H[i], 1e-9) << r.name << " H " << i;
    }
    EXPECT_NEAR(f.df, r.DF, 1e-8) << r.name;
    EXPECT_NEAR(f.gcv, r.GCV, 1e-9 * std::max(1.0, r.GCV)) << r.name;
    EXPECT_NEAR(f.ocv, r.OCV, 1e-9 * std::max(1.0, r.OCV)) << r.name;
  }
}

// Against scipy B-splines of the same order on the same not-a-knot knots.
TEST(SmoothingSplineEval, MatchesReferences) {
  for (const SmoothingEvalReference& r : kSmoothingEvalReferences) {
    const auto v = Eval(r.X, r.C, r.K, r.Deriv, r.T);
    double scale = 1.0;
    for (double value : r.V) scale = std::max(scale, std::abs(value));
    for (std::size_t j = 0; j < r.T.size(); ++j)
      EXPECT_NEAR(v[j], r.V[j], 1e-11 * scale) << r.name << " at " << r.T[j];
  }
}

TEST(SmoothingSplineEval, ArgumentErrors) {
  struct Case {
    const char* what;
    std::vector<double> x;
    int k;
    int deriv;
    int err;
  };
  const Case cases[] = {
      {"N = K", Range(6), 6, 0, 1},
      {"one point", {1.0}, 1, 0, 1},
      {"N = K + 1", Range(7), 6, 0, 0},
      {"Deriv = K", Range(10), 6, 6, 4},
      {"Deriv < 0", Range(10), 6, -1, 4},
      {"Deriv = K - 1", Range(10), 6, 5, 0},
      {"K = 0", Range(10), 0, 0, 4},
      {"two equal x", {0, 1, 2, 3, 3, 4, 5, 6, 7}, 6, 0, 6},
      {"x not a number", {0, 1, 2, 3, kNaN, 5, 6, 7}, 6, 0, 6},
  };
  for (const Case& c : cases) {
    int err = -999;
    const auto v = Eval(c.x, std::vector<double>(c.x.size(), 1.0), c.k, c.deriv, {0.5, 1.5}, &err);
    EXPECT_EQ(err, c.err) << c.what;
    if (c.err != 0) {
      EXPECT_EQ(v, std::vector<double>(2, -7.0)) << c.what;
    }
  }
  int err = -999;
  const auto v = Eval(Range(10), std::vector<double>(10, 1.0), 6, 0, {kNaN, 3.0}, &err);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_NEAR(v[1], 1.0, 1e-12);
}

// The interval search keeps its memory per call: any order of points, and evaluations running at
// the same time on other threads, give the same values.
TEST(SmoothingSplineEval, NoSharedIntervalMemory) {
  const int n = 200;
  std::vector<double> x(n), c(n);
  for (int i = 0; i < n; ++i) {
    x[i] = i + 0.3 * std::sin(i);
    c[i] = std::cos(0.1 * i);
  }
  std::vector<double> ascending(2000);
  for (std::size_t j = 0; j < ascending.size(); ++j) ascending[j] = -3.0 + (n + 5.0) * j / ascending.size();
  std::vector<double> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
  const auto reference = Eval(x, c, 6, 1, ascending);

  std::vector<std::vector<double>> results(4);
  std::vector<std::thread> threads;
  for (int w = 0; w < 4; ++w)
    threads.emplace_back([&, w] {
      for (int round = 0; round < 5; ++round) results[w] = Eval(x, c, 6, 1, shuffled);
    });
  for (auto& th : threads) th.join();
  for (const auto& got : results) {
    for (std::size_t j = 0; j < shuffled.size(); ++j) {
      const auto at = std::lower_bound(ascending.begin(), ascending.end(), shuffled[j]) - ascending.begin();
      ASSERT_EQ(got[j], reference[at]) << shuffled[j];
    }
  }
}

}  // namespace
