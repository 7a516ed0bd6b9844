#include "diagram/scan/model/ScanPick.h"

#include <algorithm>
#include <cmath>

namespace {

bool ValidRow(TScanRows& Rows, const TScanView& View, int32_t R) {
  const TScanCell x = Rows.X(R), y = Rows.Y(R);
  if (!x.Valid || !y.Valid || !std::isfinite(x.Value) || !std::isfinite(y.Value)) return false;
  return View.Contains(x.Value, View.ToLeft(y.Value), false);
}

}  // namespace

std::optional<TScanPoint> ScanStep(TScanRows& Rows, const TScanView& View, const TScanPoint& Current,
                                      int32_t Step, bool Clamp) {
  const int32_t n = Rows.RowCount();
  int32_t r = Current.Row;
  if (Step == 0 && !(r >= 1 && r <= n && ValidRow(Rows, View, r))) {
    r = 0;
    Step = 1;
  }
  if (Step != 0) {
    do {
      r += Step;
    } while (r >= 1 && r <= n && !ValidRow(Rows, View, r));
  }
  if (Clamp) r = std::min(std::max(r, 1), n);
  if (r < 1 || r > n) return std::nullopt;
  TScanPoint p;
  p.Kind = 1;
  p.Row = r;
  return p;
}

TScanPoint RowPosition(TScanRows& Rows, int32_t Row) {
  TScanPoint p;
  p.Kind = 1;
  p.Row = Row;
  const TScanCell x = Rows.X(Row), y = Rows.Y(Row);
  p.X = x.Value;
  p.Y = y.Value;
  p.YMissing = y.Valid && std::isfinite(y.Value) ? 0 : 1;
  return p;
}
