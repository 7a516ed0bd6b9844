/*
 * Checks the smoothing spline, its first and second derivative and the Bezier curve against worked
 * numbers, plain properties and the shared reference table. A test loads x and y into a process,
 * calls Calculate with an output count, a factor and a further parameter, and then reads the
 * outputs, the error code or ValueAt, which answers from the kept fit. An output count of 0 gives
 * one output for each input point, while a positive count spreads the outputs evenly over the x
 * range. AutomaticParameter needs only the loaded points and may come before Calculate.
 */
#include "data/processes/SplineProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/tests/processes/ProcessFixture.h"
#include "data/tests/reference/ProcessReference.inc"

namespace {

// The worked example of the smoothing spline: x = 0..9, y = i^2 mod 7.
std::vector<double> ExampleY() {
  // The squares 0, 1, 4, 9, 16, 25, 36, 49, 64, 81 leave 0, 1, 4, 2, 2, 4, 1, 0, 1, 4.
  std::vector<double> y;
  for (int i = 0; i < 10; ++i) y.push_back(i * i % 7);
  return y;
}

using SplineProcess = KeywordWords;

TEST_F(SplineProcess, WorkedExampleValuesAndSlopes) {
  TSpline values;
  Load(values, Range(10), ExampleY());
  ASSERT_TRUE(values.Calculate(0, 1.0, 0));
  EXPECT_EQ(values.ErrorCode(), 0);
  EXPECT_EQ(ListValues(values.OutputX), Range(10));
  // The expected numbers are rounded to six decimals, so 5e-7, half a unit of the last decimal, is
  // the tightest bound they can bear.
  ExpectClose(ListValues(values.OutputY),
              {-0.119841, 1.668549, 2.667751, 2.880411, 2.832847, 2.437744, 1.331169, 0.417533, 1.029673, 3.854165},
              5e-7, "smoothed");
  EXPECT_NEAR(values.ValueAt(0.5), 0.814762, 5e-7);
  EXPECT_NEAR(values.ValueAt(4.5), 2.718555, 5e-7);

  TSpline1stDeriv slopes;
  Load(slopes, Range(10), ExampleY());
  ASSERT_TRUE(slopes.Calculate(0, 1.0, 0));
  ExpectClose(ListValues(slopes.OutputY),
              {1.775075, 1.506289, 0.515884, 0.019099, -0.127012, -0.776757, -1.250301, -0.341318, 1.690380, 3.868988},
              5e-7, "slopes");
  // Value counts from 1, so the slope at x = i is output i + 1. Evaluating the curve at a knot has
  // to agree with the output list there.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(slopes.ValueAt(i), slopes.OutputY.Value(i + 1), 1e-12) << i;
}

TEST_F(SplineProcess, AutomaticFactorIsChosenByCrossValidation) {
  TSpline automatic;
  Load(automatic, Range(10), ExampleY());
  const double chosen = automatic.AutomaticParameter();
  EXPECT_NEAR(chosen, 11.4937, 5e-5);
  EXPECT_FALSE(automatic.Valid) << "proposing a factor calculates nothing";

  ASSERT_TRUE(automatic.Calculate(0, -1.0, 0));
  // A factor of -1 asks for the automatic choice. It stays -1 after the fit, so the formula text
  // repeats the request and not the 11.4937 found for these points.
  EXPECT_EQ(automatic.Factor, -1.0);
  std::string text;
  automatic.MakeFormula(text, "T", 1.0, 1.0);
  EXPECT_EQ(text, "spline(T;-1)");

  // The same fit as the factor it proposes.
  TSpline given;
  Load(given, Range(10), ExampleY());
  ASSERT_TRUE(given.Calculate(0, chosen, 0));
  // Compared without a tolerance: the factor found inside Calculate must be the very number
  // AutomaticParameter returned, or the last digits would differ.
  EXPECT_EQ(ListValues(given.OutputY), ListValues(automatic.OutputY));
}

TEST_F(SplineProcess, LinesAreNotSmoothedAndZeroFactorInterpolates) {
  const std::vector<double> x = {0.0, 0.7, 1.1, 2.0, 3.5, 3.6, 4.8, 6.0, 7.25};
  std::vector<double> line;
  // A straight line has no curvature to penalise, so a factor of 1 must leave it alone: 2v + 1
  // keeps its values, its slope is 2 and its second derivative 0.
  for (double v : x) line.push_back(2 * v + 1);
  TSpline values;
  TSpline1stDeriv slopes;
  TSpline2ndDeriv curvature;
  for (TGenSpline* p : std::initializer_list<TGenSpline*>{&values, &slopes, &curvature}) {
    Load(*p, x, line);
    ASSERT_TRUE(p->Calculate(0, 1.0, 0));
  }
  ExpectClose(ListValues(values.OutputY), line, 1e-12, "values");
  // The bounds widen from 1e-12 to 1e-10 and 1e-8 with each derivative, because rounding errors
  // are divided by the steps again, and the shortest step here, 3.5 to 3.6, is only 0.1.
  ExpectClose(ListValues(slopes.OutputY), std::vector<double>(x.size(), 2.0), 1e-10, "slopes");
  ExpectClose(ListValues(curvature.OutputY), std::vector<double>(x.size(), 0.0), 1e-8, "curvature");

  const std::vector<double> noisy = {0.3, -1.2, 2.5, 0.0, 4.1, -0.7, 1.9, 3.3, -2.0};
  TSpline interpolating;
  Load(interpolating, x, noisy);
  // With no smoothing the curve has to pass through the points, however rough they are.
  ASSERT_TRUE(interpolating.Calculate(0, 0.0, 0));
  EXPECT_EQ(interpolating.Factor, 0.0);
  ExpectClose(ListValues(interpolating.OutputY), noisy, 1e-9, "factor 0");
}

TEST_F(SplineProcess, RefusedInputAndResultCodes) {
  TSpline p;
  Load(p, Range(7), Range(7));
  EXPECT_FALSE(p.Calculate(0, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 2) << "seven points are too few";
  EXPECT_EQ(p.OutputCount(), 0);
  EXPECT_EQ(p.ValueAt(1.0), 0.0);

  // The same object is loaded again for each case, so a code or result left from the case before
  // would show. Here x turns back from 5 to 4, which gives 1, the code for points out of order.
  Load(p, {0, 1, 2, 3, 5, 4, 6, 7, 8}, Range(9));
  EXPECT_FALSE(p.Calculate(0, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 1);

  Load(p, Range(9, 8.0, -1.0), Range(9));
  EXPECT_FALSE(p.Calculate(0, 1.0, 0)) << "the solver takes rising knots only";
  EXPECT_EQ(p.ErrorCode(), 2);

  // The repeated 3 leaves a step of zero and counts as out of order, unlike the evenly falling x
  // above, which gives 2.
  Load(p, {0, 1, 2, 3, 3, 4, 5, 6, 7}, Range(9));
  EXPECT_FALSE(p.Calculate(0, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 1);

  // Equally spaced but for an infinite last x: refused, not fitted as if the steps were equal.
  Load(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, std::numeric_limits<double>::infinity()}, Range(10));
  EXPECT_FALSE(p.Calculate(0, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 2);

  // A good fit after a failure reports 0.
  Load(p, Range(9), Range(9));
  EXPECT_TRUE(p.Calculate(0, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 0);
  EXPECT_EQ(p.ResultCode, 0);

  Load(p, Range(1), Range(1));
  EXPECT_FALSE(p.Calculate(5, 1.0, 0));
  EXPECT_EQ(p.ErrorCode(), 2);
  EXPECT_EQ(p.AutomaticParameter(), 0.0) << "the solver left the factor as it was given";

  // The proposal replaced a good fit with three points, which the evaluation refuses: the
  // curve answers NaN instead of failing.
  Load(p, Range(9), Range(9));
  ASSERT_TRUE(p.Calculate(0, 1.0, 0));
  Load(p, Range(3), Range(3));
  // The returned factor is of no interest; the call is made for what it does to the kept fit.
  p.AutomaticParameter();
  EXPECT_TRUE(std::isnan(p.ValueAt(1.0)));
}

TEST_F(SplineProcess, EquallySpacedOutputPoints) {
  TSpline p;
  Load(p, Range(9), Range(9));
  // Five outputs over 0..8 have a step of 8 / (5 - 1) = 2.
  ASSERT_TRUE(p.Calculate(5, 1.0, 0));
  EXPECT_EQ(ListValues(p.OutputX), (std::vector<double>{0, 2, 4, 6, 8}));
  ExpectClose(ListValues(p.OutputY), {0, 2, 4, 6, 8}, 1e-12, "line");

  // A single output point has no step: it lies at the first x.
  ASSERT_TRUE(p.Calculate(1, 1.0, 0));
  EXPECT_EQ(ListValues(p.OutputX), (std::vector<double>{0}));
  EXPECT_NEAR(p.OutputY.Value(1), 0.0, 1e-12);
}

TEST_F(SplineProcess, FormulaTexts) {
  TSpline values;
  TSpline1stDeriv slopes;
  TSpline2ndDeriv curvature;
  const struct {
    TGenSpline* p;
    double factor;
    const char* text;
  } cases[] = {
      {&values, 0.5, "spline(Speed;0.5)"},
      {&slopes, 2.0, "splinederivative(Speed;2)"},
      {&curvature, 1e-3, "splinederivative2(Speed;0.001)"},
  };
  for (const auto& c : cases) {
    Load(*c.p, Range(9), Range(9));
    // The factor reaches the formula text only through this call, so it has to come before
    // FormulaText.
    ASSERT_TRUE(c.p->Calculate(0, c.factor, 0));
    std::string text;
    c.p->FormulaText(text, "Speed");
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(c.p->HasParameter());
  }
}

TEST_F(SplineProcess, MatchesReferences) {
  int checked = 0;
  for (const ProcessReference& r : kProcessReferences) {
    const std::string kind = r.kind;
    // The reference table is shared with other processes; rfind with position 0 matches only at
    // the start of the name.
    if (kind.rfind("spline", 0) != 0) continue;
    std::unique_ptr<TGenSpline> p;
    if (kind == "spline0") p = std::make_unique<TSpline>();
    if (kind == "spline1") p = std::make_unique<TSpline1stDeriv>();
    if (kind == "spline2") p = std::make_unique<TSpline2ndDeriv>();
    // Fails on a kind that begins with "spline" but is none of the three above, instead of passing
    // it over.
    ASSERT_TRUE(p) << r.name;
    Load(*p, r.X, r.Y);
    ASSERT_TRUE(p->Calculate(r.Count, r.A, r.B)) << r.name;
    ExpectClose(ListValues(p->OutputX), r.OutX, 1e-14, std::string(r.name) + " x");
    ExpectClose(ListValues(p->OutputY), r.OutY, 1e-8, std::string(r.name) + " y");
    // Between the outputs too.
    const double between = (r.OutX[0] + r.OutX[1]) / 2;
    // The bound is relative for values above 1 and absolute below: a reference of 250 allows
    // 2.5e-6, one of 0.01 allows 1e-8.
    EXPECT_NEAR(p->ValueAt(r.OutX[1]), r.OutY[1], 1e-8 * std::max(1.0, std::abs(r.OutY[1]))) << r.name;
    EXPECT_TRUE(std::isfinite(p->ValueAt(between))) << r.name;
    ++checked;
  }
  // Without this the test would pass on a table that holds no spline at all.
  EXPECT_GT(checked, 0);
}

// ---- Bezier --------------------------------------------------------------------------------

using BezierProcess = KeywordWords;

TEST_F(BezierProcess, ControlPointsOfAParabola) {
  TBezier p;
  // The curve is x = 2t, y = 4t(1 - t). It starts and ends on the outer points, but the middle one
  // only pulls it: at t = 0.5 y is 1, not 2, and at t = 0.25 it is 0.75.
  Load(p, {0, 1, 2}, {0, 2, 0});
  ASSERT_TRUE(p.Calculate(0, 0, 0));
  EXPECT_EQ(p.ErrorCode(), 0);
  ExpectClose(ListValues(p.OutputX), {0, 1, 2}, 1e-15, "x");
  ExpectClose(ListValues(p.OutputY), {0, 1, 0}, 1e-15, "y");

  ASSERT_TRUE(p.Calculate(5, 0, 0));
  ExpectClose(ListValues(p.OutputX), {0, 0.5, 1, 1.5, 2}, 1e-15, "x");
  ExpectClose(ListValues(p.OutputY), {0, 0.75, 1, 0.75, 0}, 1e-15, "y");
  EXPECT_DOUBLE_EQ(p.ValueAt(1.0), 1.0);
  EXPECT_DOUBLE_EQ(p.ValueAt(0.5), 0.75);

  // One sample has no step: it is the start of the curve.
  ASSERT_TRUE(p.Calculate(1, 0, 0));
  EXPECT_EQ(ListValues(p.OutputX), (std::vector<double>{0}));
  EXPECT_EQ(ListValues(p.OutputY), (std::vector<double>{0}));

  EXPECT_FALSE(p.HasParameter());
  std::string text;
  p.MakeFormula(text, "s", 1.0, 1.0);
  EXPECT_EQ(text, "bezier(s)");
}

TEST_F(BezierProcess, NumberAndOrderOfControlPoints) {
  const struct {
    std::vector<double> x;
    bool valid;
    int32_t code;
  } cases[] = {
      {Range(1), false, 2},   {Range(2), false, 2},        {Range(3), true, 0},       {Range(100), true, 0},
      {Range(101), false, 3}, {{0, 2, 1, 3}, false, 1},   {{0, 1, 1, 3}, false, 1},  {Range(5, 4, -1), true, 0},
  };
  // The limits are tried from both sides: 2 and 3 points, 100 and 101. Falling x is accepted here,
  // unlike in the spline, but a turn or a repeated x gives 1.
  for (const auto& c : cases) {
    TBezier p;
    Load(p, c.x, c.x);
    EXPECT_EQ(p.Calculate(0, 0, 0), c.valid) << c.x.size();
    EXPECT_EQ(p.ErrorCode(), c.code) << c.x.size();
    EXPECT_EQ(p.OutputCount(), c.valid ? static_cast<int32_t>(c.x.size()) : 0) << c.x.size();
    if (!c.valid) {
      EXPECT_EQ(p.ValueAt(0.5), 0.0);
    }
  }
}

TEST_F(BezierProcess, MatchesDeCasteljau) {
  int checked = 0;
  for (const ProcessReference& r : kProcessReferences) {
    if (std::string(r.kind) != "bezier") continue;
    TBezier p;
    Load(p, r.X, r.Y);
    ASSERT_TRUE(p.Calculate(r.Count, r.A, r.B)) << r.name;
    ExpectClose(ListValues(p.OutputX), r.OutX, 1e-12, std::string(r.name) + " x");
    ExpectClose(ListValues(p.OutputY), r.OutY, 1e-12, std::string(r.name) + " y");
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
