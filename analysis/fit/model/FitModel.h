#pragma once
// The fit window's rules without its controls: the quality of a curve over the column's points,
// when a fitted curve counts as a result, the Fix state of a parameter and the listing of the
// formulas.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/graphs/model/Shapes.h"

class TColumnView;
class TFunctionFit;

// The root-mean-square deviation of the curve from the accepted points at which it is defined;
// NaN when it meets none, +inf when a square overflows.
double FitQuality(TFunctionFit& Model, const TColumnView& View);
// The same over the view's points read before.
double FitQuality(TFunctionFit& Model, const std::vector<TRowPoint>& Points);

// The quality between the steps of a running fit over points read once. Where the fit works on
// exactly the accepted points, in their order, its residuals at the first step are those of the
// curve, and the curve is defined at each point, the fit's own chi-square sums the same squares:
// the quality comes from it. Otherwise a pass over the points.
class TStepQuality {
public:
  TStepQuality(TFunctionFit& Model, const std::vector<TRowPoint>& Points) : model_(Model), points_(Points) {}
  double operator()();

private:
  bool FitRunsOverThePoints() const;
  // NaN where the curve is not defined at one of the fit's points.
  double FromFit() const;
  TFunctionFit& model_;
  const std::vector<TRowPoint>& points_;
  // Settled at the first step, when the fit holds its points.
  int8_t sameAsFit_ = -1;
};

// The model's parameters are valid and every one is finite.
bool FitResultReady(TFunctionFit& Model);

// A typed coefficient: a number that reads is set as parameter I (1..5); answers whether the
// result is ready then (the parameters valid and finite). A text that does not read leaves the
// parameter and is never ready.
bool TypedCoefficient(TFunctionFit& Model, int32_t I, const std::string& Text);
// A parameter as its edit shows it: the shortest text that reads back as the same number.
std::string CoefficientText(double Value);

// One parameter's Fix box and edit: a label tap flips the edit, and the box shows it fixed; the
// box alone decides what Refine holds fixed.
struct TFixState {
  bool EditEnabled = true;
  bool Checked = false;
  void Toggle() {
    EditEnabled = !EditEnabled;
    Checked = !EditEnabled;
  }
  void Unfix() { *this = {}; }
};

// A model's display text as the list shows it: from its eighth character on.
std::string ListedFormula(const std::string& Text);
