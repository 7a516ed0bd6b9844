#include "analysis/fit/model/FitModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/fit/model/WideVectors.h"
#include "analysis/window/model/ColumnView.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/text/DisplayNumbers.h"
#include "numerics/processes/CFunkcie.h"

double FitQuality(TFunctionFit& Model, const TColumnView& View) { return FitQuality(Model, View.Points()); }

double FitQuality(TFunctionFit& Model, const std::vector<TRowPoint>& Points) {
  ClearWideVectorState();
  double sum = 0;
  int32_t m = 0;
  for (const TRowPoint& p : Points) {
    if (!p.XOk || !p.YOk || !Model.DefinedAt(p.X)) continue;
    const double r = p.Y - Model.ValueAt(p.X);
    if (std::isnan(r)) return NAN;
    sum += r * r;
    ++m;
  }
  if (m == 0) return NAN;
  return std::sqrt(sum / m);
}

bool TStepQuality::FitRunsOverThePoints() const {
  const std::vector<double>& x = model_.FitX;
  const std::vector<double>& y = model_.FitY;
  size_t i = 0;
  for (const TRowPoint& p : points_) {
    if (!p.XOk || !p.YOk) continue;
    if (i >= x.size() || x[i] != p.X || y[i] != p.Y) return false;
    ++i;
  }
  return i == x.size() && i > 0;
}

double TStepQuality::operator()() {
  if (sameAsFit_ < 0) {
    // The first step settles it: the same points, and the fit's residuals those of the curve.
    const double q = FitQuality(model_, points_);
    const double fromFit = FromFit();
    sameAsFit_ = FitRunsOverThePoints() && std::fabs(fromFit - q) <= 1e-10 * q ? 1 : 0;
    return q;
  }
  if (sameAsFit_ == 1) {
    const double q = FromFit();
    if (!std::isnan(q)) return q;
  }
  return FitQuality(model_, points_);
}

double TStepQuality::FromFit() const {
  const std::vector<double>& x = model_.FitX;
  const double chiSq = model_.Fit.ChiSq;
  if (x.empty() || !std::isfinite(chiSq)) return NAN;
  for (const double v : x)
    if (!model_.DefinedAt(v)) return NAN;
  return std::sqrt(chiSq / static_cast<double>(x.size()));
}

bool FitResultReady(TFunctionFit& Model) {
  if (!Model.ParamsValid()) return false;
  for (int32_t i = 1; i <= Model.ParamCount(); ++i)
    if (!std::isfinite(Model.Params[static_cast<size_t>(i)])) return false;
  return true;
}

std::string ListedFormula(const std::string& Text) { return Text.size() > 7 ? Text.substr(7) : std::string(); }

bool TypedCoefficient(TFunctionFit& Model, int32_t I, const std::string& Text) {
  bool ok = false;
  const double value = ControlTextNumber(Text, ok, 0, 100);
  if (!ok || I < 1 || I > MaxFitParams) return false;
  Model.SetParam(I, value);
  return FitResultReady(Model);
}

std::string CoefficientText(double Value) {
  char buffer[32];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, Value).ptr);
  std::replace(text.begin(), text.end(), '.', ProgramDecimalSeparator());
  return text;
}
