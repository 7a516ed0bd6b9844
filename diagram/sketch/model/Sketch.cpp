#include "diagram/sketch/model/Sketch.h"

#include <algorithm>

void tpredict::AddPoint(double X, double Y) {
  // Doubling, not the collection's fixed steps: a long sketch is not copied at every point.
  if (Count + 2 > Limit) SetLimit(std::max(Limit * 2, Count + 2));
  Push(X);
  Push(Y);
}

TSketchPoint tpredict::GetPoint(int32_t I) const {
  return {*static_cast<const double*>(Items[2 * I]), *static_cast<const double*>(Items[2 * I + 1])};
}

void tpredict::RemoveLast() {
  if (Count < 2) return;
  Pop();
  Pop();
}

std::optional<TSketchSegment> TSketchEditor::RubberLine() const {
  if (!Pending || Points.PointCount() == 0) return std::nullopt;
  return TSketchSegment{Points.GetPoint(Points.PointCount() - 1), PendingPoint};
}

std::vector<TSketchSegment> TSketchEditor::Add(double X, double Y) {
  std::vector<TSketchSegment> changed;
  if (Pending) {
    if (const auto rubber = RubberLine()) changed.push_back(*rubber);
    X = PendingPoint.X;
    Y = PendingPoint.Y;
    Pending = false;
  }
  int32_t n = Points.PointCount();
  if (n > 0 && Points.GetPoint(n - 1).X == X) return changed;
  if (n > 0) {
    int32_t keep = n;  // points 0..keep-1 have a smaller x
    while (keep > 0 && !(Points.GetPoint(keep - 1).X < X)) --keep;
    if (keep < n) {
      for (int32_t i = std::max(keep, 1); i < n; ++i) changed.push_back({Points.GetPoint(i - 1), Points.GetPoint(i)});
      while (Points.PointCount() > keep) Points.RemoveLast();
      n = keep;
    }
  }
  if (n >= MaxSketchPoints) return changed;
  Points.AddPoint(X, Y);
  if (n >= 1) changed.push_back({Points.GetPoint(n - 1), Points.GetPoint(n)});
  return changed;
}

std::vector<TSketchSegment> TSketchEditor::Hover(double X, double Y) {
  std::vector<TSketchSegment> changed;
  const int32_t n = Points.PointCount();
  if (n == 0) return changed;
  if (const auto rubber = RubberLine()) changed.push_back(*rubber);
  const TSketchPoint last = Points.GetPoint(n - 1);
  PendingPoint = {std::max(X, last.X), Y};
  Pending = true;
  changed.push_back({last, PendingPoint});
  return changed;
}

void TSketchEditor::Clear() {
  Points.Clear();
  Pending = false;
}

std::vector<TSketchPoint> TSketchEditor::AllPoints() const {
  std::vector<TSketchPoint> out;
  out.reserve(static_cast<size_t>(Points.PointCount()));
  for (int32_t i = 0; i < Points.PointCount(); ++i) out.push_back(Points.GetPoint(i));
  return out;
}
