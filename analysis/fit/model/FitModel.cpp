#include "analysis/fit/model/FitModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/window/model/ColumnView.h"
#include "foundation/conversion/NumberText.h"
#include "foundation/text/DisplayNumbers.h"
#include "numerics/processes/CFunkcie.h"

double FitQuality(TFunctionFit& Model, const TColumnView& View) { return FitQuality(Model, View.Points()); }

double FitQuality(TFunctionFit& Model, const std::vector<TRowPoint>& Points) {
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
