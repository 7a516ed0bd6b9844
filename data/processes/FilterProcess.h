#pragma once
// Small processes on point lists: the moving-average filter, the running integral, the first
// and second derivative and the histogram. Except for the histogram, output point i belongs to
// input point i.
#include <cstdint>
#include <string>

#include "data/processes/Process.h"

// Calculate(h, -, -): the mean of 2h + 1 neighbours, and at both ends the straight line through
// the first or last 2h + 1 points, taken against the point number.
class tfilter : public TProcess {
public:
  bool Calculate(int32_t Count, double A, double B) override;
  // Only the points whose window reaches a new point change.
  int32_t ExtendCalculation(int32_t OldCount) override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;

  int32_t Width = 0;  // the half-width as given

private:
  // The last calculation summed every value term by term (narrow windows, values not finite).
  bool Direct = false;
};

// Calculate(-, start, -): the trapezoid rule from the start value at the first point.
class tintegral : public TProcess {
public:
  bool Calculate(int32_t Count, double A, double B) override;
  int32_t ExtendCalculation(int32_t OldCount) override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;

  double StartValue = 0.0;
};

// The derivative of the parabola through each point and its neighbours; from 200 points on,
// through the points two apart.
class tderivative : public TProcess {
public:
  bool Calculate(int32_t Count, double A, double B) override;
  int32_t ExtendCalculation(int32_t OldCount) override;
  bool HasParameter() override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
};

// The second derivative of the parabola through each point and its neighbours.
class t2ndDerivative : public TProcess {
public:
  bool Calculate(int32_t Count, double A, double B) override;
  int32_t ExtendCalculation(int32_t OldCount) override;
  bool HasParameter() override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
};

// Calculate(bins, low, high): counts the y values in equal bins from low to high, the last bin
// closed; output point k is (centre of bin k, count).
class thistogram : public TProcess {
public:
  bool Calculate(int32_t Count, double A, double B) override;
  bool HasSecondParameter() override;
  void FormulaText(std::string& Text, const std::string& ColumnName) override;
  bool BinValid(int32_t I) const;

  double Low = 0.0;
  double High = 0.0;
  int32_t Bins = 0;
};

// The keyword texts of the formula functions.
constexpr int KeywordDerivative = 104;
constexpr int KeywordIntegral = 105;
constexpr int KeywordFilter = 109;
constexpr int KeywordHistogram = 111;
constexpr int KeywordDerivative2 = 113;
