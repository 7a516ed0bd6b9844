#pragma once
// The prediction sketch: points in strictly increasing x (world units of the x axis and of the
// left y axis), kept as two values a point on a stack of doubles, and the edits the stylus makes
// to it, with the rubber line from the last point to a hovering stylus.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/collections/Stack.h"

// At most this many points: a table converted from the sketch has one row a point.
constexpr int32_t MaxSketchPoints = 50000;

struct TSketchPoint {
  double X = 0;
  double Y = 0;
};

struct TSketchSegment {
  TSketchPoint A, B;
};

// Point i is values 2i (x) and 2i + 1 (y).
class tpredict : public TRealStack {
public:
  tpredict() : TRealStack(10, 10) {}
  void AddPoint(double X, double Y);
  TSketchPoint GetPoint(int32_t I) const;
  // Removes the last point; nothing when empty.
  void RemoveLast();
  int32_t PointCount() const { return Count / 2; }
};

class TSketchEditor {
public:
  tpredict Points;
  // The end of the rubber line while the stylus hovers.
  bool Pending = false;
  TSketchPoint PendingPoint;

  // A stylus-down or a move with the stylus down at (X, Y). A pending point is used instead of
  // (X, Y) and its rubber line goes; points whose x is not smaller than the new x go; a point at
  // the x of the last point is not added. Answers the segments that were drawn or erased.
  std::vector<TSketchSegment> Add(double X, double Y);
  // The stylus hovers at (X, Y): the rubber line follows it, never left of the last point.
  // Nothing for an empty sketch. Answers the segments that were drawn or erased.
  std::vector<TSketchSegment> Hover(double X, double Y);
  // The rubber line when a point is pending.
  std::optional<TSketchSegment> RubberLine() const;
  void Clear();
  std::vector<TSketchPoint> AllPoints() const;
};
