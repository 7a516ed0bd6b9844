#pragma once
// Smoothing splines through a point list, with their first and second derivatives, and the
// Bezier curve whose control points are the points.
#include <cstdint>
#include <string>
#include <vector>

#include "data/processes/Process.h"

// Calculate(Count, Factor, -): Count output points equally spaced over the input x (0: at the
// input x); Factor -1.0 chooses the smoothing by generalized cross-validation.
class TGenSpline : public TProcess {
public:
  TGenSpline();
  ~TGenSpline() override;

  bool Calculate(int32_t Count, double A, double B) override;
  // NaN where the curve cannot be evaluated.
  double ValueAt(double X) override;
  // The factor cross-validation would choose for the current input; replaces the fit.
  double AutomaticParameter() override;

  void SetDerivativeOrder(int32_t D);

  double Factor = 0.0;  // -1.0 = automatic
  int32_t KnotCount = 0;
  int32_t DerivativeOrder = 0;
  int32_t EvalCount = 1;
  int32_t FitMode = 0;
  int32_t HalfOrder = 3;
  int32_t SplineOrder = 6;
  int32_t DataSets = 1;
  std::vector<double> Knots;
  std::vector<double> Smoothed;
  std::vector<double> EvalWork;
  // EvalWork holds the interpolant of the current fit, solved once for all later evaluations.
  bool Solved = false;

private:
  // The fit of the current input into Knots and Smoothed; answers the solver's code.
  int Fit(double& P);
};

class TSpline : public TGenSpline {
public:
  TSpline();
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
};

class TSpline1stDeriv : public TGenSpline {
public:
  TSpline1stDeriv();
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
};

class TSpline2ndDeriv : public TGenSpline {
public:
  TSpline2ndDeriv();
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
};

// Calculate(Count, -, -): Count samples of the curve (0: as many as input points); 3 to 100
// control points with strictly monotonic x.
class TBezier : public TProcess {
public:
  TBezier();
  ~TBezier() override;

  bool Calculate(int32_t Count, double A, double B) override;
  // The curve's y at the parameter proportional to X over the input x range.
  double ValueAt(double X) override;
  bool HasParameter() override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;

  std::vector<double> Binomials;  // C(Degree, i), i = 0..Degree
  int32_t Degree = 0;

private:
  // B(t) over the first Degree + 1 values of Points.
  double Bernstein(const TPoints& Points, double t) const;
};

// The keyword texts of the formula functions.
constexpr int KeywordSpline = 106;
constexpr int KeywordBezier = 107;
constexpr int KeywordSplineDerivative = 112;
constexpr int KeywordSplineDerivative2 = 114;
