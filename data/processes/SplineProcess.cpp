#include "data/processes/SplineProcess.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "data/processes/SmoothingSpline.h"

namespace {

constexpr double Automatic = -1.0;
constexpr double SmallestFactor = 1e-20;

}  // namespace

// ---- smoothing splines ---------------------------------------------------------------------

TGenSpline::TGenSpline() {
  SplineOrder = 2 * HalfOrder;
  Rising = true;
}

TGenSpline::~TGenSpline() = default;

void TGenSpline::SetDerivativeOrder(int32_t D) { DerivativeOrder = D; }

int TGenSpline::Fit(double& P) {
  Solved = false;
  const int n = InputCount();
  KnotCount = n;
  Knots = InputX.ToVector();
  Smoothed.assign(static_cast<size_t>(n), 0.0);
  const std::vector<double> weights(static_cast<size_t>(n), 1.0);
  const std::vector<double> data = InputY.ToVector();
  std::vector<double> leverages(static_cast<size_t>(n), 0.0);
  // Too few points for a work array are refused by the solver before it looks at one.
  std::vector<double> work(static_cast<size_t>(std::max(SmoothingSplineFitWorkSize(n, HalfOrder), 0L)), 0.0);
  double gcv = 0.0, ocv = 0.0;
  double df = HalfOrder + 2;
  int err = 0;
  SmoothingSplineFit(n, DataSets, HalfOrder, Knots.data(), weights.data(), data.data(), Smoothed.data(),
                     leverages.data(), gcv, ocv, df, P, static_cast<double>(n), work.data(), FitMode, 0, err);
  return err;
}

bool TGenSpline::Calculate(int32_t Count, double A, double) {
  Valid = false;
  if (!IsXStrictlyMonotonic()) {
    ResultCode = ProcessNotMonotonic;
    return false;
  }
  Factor = A;
  OutputX.Clear();
  OutputY.Clear();
  ResultCode = ProcessTooFewPoints;
  try {
    double p = 0.0;
    if (A != Automatic) {
      FitMode = SmoothingModeGivenParameter;
      p = std::fabs(A);
      if (p < SmallestFactor) p = SmallestFactor;
    } else {
      FitMode = SmoothingModeGCV;
    }
    Valid = Fit(p) == 0;
    if (Valid) {
      const int n = KnotCount;
      EvalWork.assign(static_cast<size_t>(SplineOrder) + static_cast<size_t>(n) * (2 * SplineOrder + 2), 0.0);
      std::vector<double> at;
      if (Count == 0) {
        at = Knots;
      } else if (Count > 0) {
        // The output lists keep no more points than a column; the rest would be dropped.
        at.resize(static_cast<size_t>(std::min(Count, MaxValuesPerColumn)));
        const double first = Knots.front(), span = Knots.back() - Knots.front();
        // One point has no step: it lies at the first x.
        for (size_t k = 0; k < at.size(); ++k)
          at[k] = Count == 1 ? first : first + static_cast<double>(k) * span / (Count - 1);
        if (!Rising)
          for (double& x : at) x = -x;
      }
      for (double x : at) OutputX.Add(x);
      std::vector<double> values(at.size(), 0.0);
      int err = 0;
      SmoothingSplineEval(n, static_cast<int>(at.size()), DataSets, SplineOrder, DerivativeOrder, Knots.data(),
                          Smoothed.data(), at.data(), values.data(), EvalWork.data(), err);
      Valid = err == 0;
      Solved = Valid && DataSets == 1;
      for (double v : values) OutputY.Add(v);
      ResultCode = 0;
    }
  } catch (const std::exception&) {
    Valid = false;
  }
  return Valid;
}

double TGenSpline::ValueAt(double X) {
  if (!Valid) return 0.0;
  if (!Rising) X = -X;
  try {
    const int n = static_cast<int>(std::min(Knots.size(), Smoothed.size()));
    double value = 0.0;
    int err = 0;
    if (Solved) {
      // The interpolant does not change between evaluations: it is not solved again.
      SmoothingSplineEvalSolved(n, 1, SplineOrder, DerivativeOrder, &X, &value, EvalWork.data(), err);
    } else {
      EvalWork.assign(std::max(EvalWork.size(), static_cast<size_t>(SmoothingSplineEvalWorkSize(n, SplineOrder))),
                      0.0);
      SmoothingSplineEval(n, EvalCount, DataSets, SplineOrder, DerivativeOrder, Knots.data(), Smoothed.data(), &X,
                          &value, EvalWork.data(), err);
      Solved = err == 0 && EvalCount == 1 && DataSets == 1;
    }
    if (err != 0) return std::numeric_limits<double>::quiet_NaN();
    return value;
  } catch (const std::exception&) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

double TGenSpline::AutomaticParameter() {
  OutputX.Clear();
  OutputY.Clear();
  FitMode = SmoothingModeGCV;
  try {
    double p = 0.0;
    Fit(p);
    return p;
  } catch (const std::exception&) {
    return std::numeric_limits<double>::quiet_NaN();
  }
}

TSpline::TSpline() { SetDerivativeOrder(0); }
TSpline1stDeriv::TSpline1stDeriv() { SetDerivativeOrder(1); }
TSpline2ndDeriv::TSpline2ndDeriv() { SetDerivativeOrder(2); }

void TSpline::FormulaText(std::string& Text, const std::string& ColumnName) {
  Text = ProcessKeyword(KeywordSpline) + "(" + ColumnName + ";" + ProcessFloatText(Factor) + ")";
}

void TSpline1stDeriv::FormulaText(std::string& Text, const std::string& ColumnName) {
  Text = ProcessKeyword(KeywordSplineDerivative) + "(" + ColumnName + ";" + ProcessFloatText(Factor) + ")";
}

void TSpline2ndDeriv::FormulaText(std::string& Text, const std::string& ColumnName) {
  Text = ProcessKeyword(KeywordSplineDerivative2) + "(" + ColumnName + ";" + ProcessFloatText(Factor) + ")";
}

// ---- Bezier curve --------------------------------------------------------------------------

namespace {

constexpr int32_t MinControlPoints = 3;
constexpr int32_t MaxControlPoints = 100;

}  // namespace

TBezier::TBezier() = default;
TBezier::~TBezier() = default;

bool TBezier::HasParameter() { return false; }

double TBezier::Bernstein(const TPoints& Points, double t) const {
  const int32_t n = Degree;
  if (t > 0.5) {
    double q = t;
    for (int32_t i = 1; i < n; ++i) q *= t;
    const double r = (1.0 - t) / t;
    double s = Points.Value(1);
    for (int32_t i = 1; i <= n; ++i) s = r * s + Binomials[static_cast<size_t>(i)] * Points.Value(i + 1);
    return s * q;
  }
  const double u = 1.0 - t;
  double q = u;
  for (int32_t i = 1; i < n; ++i) q *= u;
  const double r = t / u;
  double s = Points.Value(n + 1);
  for (int32_t i = n - 1; i >= 0; --i) s = r * s + Binomials[static_cast<size_t>(i)] * Points.Value(i + 1);
  return s * q;
}

bool TBezier::Calculate(int32_t Count, double, double) {
  OutputX.Clear();
  OutputY.Clear();
  const int32_t n = InputCount();
  const int32_t m = Count != 0 ? Count : n;
  Binomials.clear();
  if (!IsXStrictlyMonotonic()) {
    ResultCode = ProcessNotMonotonic;
    Valid = false;
  } else if (n < MinControlPoints) {
    ResultCode = ProcessTooFewPoints;
    Valid = false;
  } else if (n > MaxControlPoints) {
    ResultCode = ProcessTooManyPoints;
    Valid = false;
  } else {
    ResultCode = 0;
    Degree = n - 1;
    Binomials.assign(static_cast<size_t>(Degree) + 1, 1.0);
    for (int32_t i = 1; i < Degree; ++i)
      Binomials[static_cast<size_t>(i)] =
          Binomials[static_cast<size_t>(i - 1)] * static_cast<double>(Degree - i + 1) / static_cast<double>(i);
    // A single sample has no step: it is the curve's start.
    const float step = m > 1 ? 1.0f / static_cast<float>(m - 1) : 0.0f;
    // Samples past the output lists' limit would be dropped.
    const int32_t samples = std::min(m, MaxValuesPerColumn);
    for (int32_t k = 0; k < samples; ++k) OutputY.Add(Bernstein(InputY, k * static_cast<double>(step)));
    for (int32_t k = 0; k < samples; ++k) OutputX.Add(Bernstein(InputX, k * static_cast<double>(step)));
    Valid = true;
  }
  return Valid;
}

double TBezier::ValueAt(double X) {
  if (!Valid) return 0.0;
  const double first = InputX.Value(1), last = InputX.Value(Degree + 1);
  return Bernstein(InputY, (X - first) / (last - first));
}

void TBezier::FormulaText(std::string& Text, const std::string& ColumnName) {
  Text = ProcessKeyword(KeywordBezier) + "(" + ColumnName + ")";
}
