#pragma once
// Scanning along a diagram's rows: the row nearest to a stylus position, and the next valid row
// inside the view, over a reader of the diagram's x and first y column.
#include <cmath>
#include <cstdint>
#include <optional>

#include "diagram/axes/model/DiagramMapping.h"

// A scan position: a row of the table (kind 1) or a free position of the diagram (kind 0), with
// its x and y and whether the row has no valid y; the fields of the record that WM_USER+113
// carries.
struct TScanPoint {
  uint8_t Kind = 1;
  int32_t Row = 0;  // 1-based; 0: none
  double X = 0;
  double Y = 0;     // kind 1: in the units of the column's own axis; kind 0: left-axis units
  uint8_t YMissing = 0;
};

struct TScanCell {
  bool Valid = false;
  double Value = 0;
};

class TScanRows {
public:
  virtual ~TScanRows() = default;
  virtual int32_t RowCount() = 0;
  virtual TScanCell X(int32_t Row) = 0;
  // In the units of the y column's own axis.
  virtual TScanCell Y(int32_t Row) = 0;
};

struct TScanView {
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  TRightAxisLink Link;
  bool YOnRight = false;
  bool Contains(double X, double Y, bool XOnly) const {
    return XMin <= X && X <= XMax && (XOnly || (YMin <= Y && Y <= YMax));
  }
  double ToLeft(double Y) const { return YOnRight ? Link.FromY2(Y) : Y; }
};

// A row's values read from a diagram's own columns; YMissing when its y is not valid.
TScanPoint RowPosition(TScanRows& Rows, int32_t Row);

// The position a stylus at (X, Y) (world values) picks: with Ctrl the free position itself;
// else the nearest row (in x, and in y too with Alt) when it differs from Current. None when no
// row is a candidate, or the row's x is not valid. A template so that a final reader's cells are
// read without a call each (it walks every row at every stylus move).
template <class TRows>
std::optional<TScanPoint> PickRowAt(TRows& Rows, const TScanView& View, double X, double Y, bool Ctrl,
                                       bool Alt, const TScanPoint& Current) {
  const int32_t n = Rows.RowCount();
  // Distances relative to the view; without Alt the x distance alone orders the rows.
  const double xscale = Alt ? 1 / (View.XMax - View.XMin) : 1, yscale = 1 / (View.YMax - View.YMin);
  int32_t best = 0;
  double bestDistance = 0;
  for (int32_t r = 1; r <= n; ++r) {
    const TScanCell x = Rows.X(r);
    if (!x.Valid || !std::isfinite(x.Value) || !(View.XMin <= x.Value && x.Value <= View.XMax)) continue;
    // Without Alt the y value plays no part: an invalid one counts as 0 and only x is in view.
    double d = std::fabs(x.Value - X) * xscale;
    if (Alt) {
      const TScanCell yc = Rows.Y(r);
      if (!yc.Valid || !std::isfinite(yc.Value)) continue;
      const double y = View.ToLeft(yc.Value);
      if (!(View.YMin <= y && y <= View.YMax)) continue;
      d += std::fabs(y - Y) * yscale;
    }
    if (best == 0 || d < bestDistance) {
      best = r;
      bestDistance = d;
    }
  }
  if (Ctrl) return TScanPoint{0, best, X, Y, 0};
  if (best == 0 || (Current.Kind == 1 && Current.Row == best)) return std::nullopt;
  const TScanPoint p = RowPosition(Rows, best);
  if (!Rows.X(best).Valid) return std::nullopt;
  return p;
}

// The row Step rows on from Current's that is valid and inside the view (Step 0: Current's own
// when valid, else the first valid one); Clamp keeps it within the rows. None past the ends.
std::optional<TScanPoint> ScanStep(TScanRows& Rows, const TScanView& View, const TScanPoint& Current,
                                      int32_t Step, bool Clamp);

