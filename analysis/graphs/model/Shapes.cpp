#include "analysis/graphs/model/Shapes.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int32_t Sizes[MarkerCount] = {7, 2, 1, 3, 2, 4, 5, 3, 4, 5, 1, 6, 7, 6, 7, 3, 1,
                                        2, 2, 3, 5, 6, 7, 3, 4, 5, 6, 7, 3, 4, 5, 6, 7};

TShape Line(TPixel A, TPixel B, int32_t Width) { return TShape{TShapeKind::Line, {A, B}, Width}; }

// Runs of pixels in one pixel column become their first, lowest, highest and last pixel: a line
// of width 1 through them covers the same pixels, and 50,000 points need at most four per column.
std::vector<TPixel> CollapseColumns(const std::vector<TPixel>& Pixels) {
  std::vector<TPixel> out;
  out.reserve(Pixels.size());
  auto push = [&](TPixel p) {
    if (out.empty() || out.back().X != p.X || out.back().Y != p.Y) out.push_back(p);
  };
  for (size_t i = 0; i < Pixels.size();) {
    size_t j = i, low = i, high = i;
    while (j + 1 < Pixels.size() && Pixels[j + 1].X == Pixels[i].X) {
      ++j;
      if (Pixels[j].Y < Pixels[low].Y) low = j;
      if (Pixels[j].Y > Pixels[high].Y) high = j;
    }
    push(Pixels[i]);
    push(Pixels[std::min(low, high)]);
    push(Pixels[std::max(low, high)]);
    push(Pixels[j]);
    i = j + 1;
  }
  return out;
}

bool In(int32_t Code, std::initializer_list<int32_t> Codes) {
  for (int32_t c : Codes)
    if (c == Code) return true;
  return false;
}

}  // namespace

int32_t MarkerSize(int32_t Code) { return Code >= 0 && Code < MarkerCount ? Sizes[Code] : 0; }

std::vector<TShape> MarkerShapes(int32_t Code, TPixel P) {
  const int32_t s = MarkerSize(Code);
  const int32_t px = P.X, py = P.Y;
  const int32_t pen = In(Code, {17, 18, 19}) ? 2 : 1;
  if (In(Code, {1, 10, 15, 17, 19})) {
    const int32_t e = In(Code, {1, 10, 15}) ? 1 : 0;
    return {Line({px - s, py - s}, {px + s + e, py + s + e}, pen),
            Line({px - s, py + s}, {px + s + e, py - s - e}, pen)};
  }
  if (In(Code, {16, 18})) {
    const int32_t e = Code == 16 ? 1 : 0;
    return {Line({px - s, py - s}, {px + s + e + 1, py + s + e + 1}, pen),
            Line({px - s, py + s + 1}, {px + s + e + 1, py - s - e}, pen)};
  }
  if (Code == 2) return {TShape{TShapeKind::Pixel, {P}, 1}};
  const TPixel a{px - s / 2, py - s / 2}, b{px + s - s / 2, py + s - s / 2};
  if (In(Code, {3, 4, 5, 6, 13, 14})) return {TShape{TShapeKind::FilledRect, {a, b}, 1}};
  if (In(Code, {23, 24, 25, 26, 27})) return {TShape{TShapeKind::Rect, {a, b}, 1}};
  if (In(Code, {7, 8, 9, 11, 12})) return {TShape{TShapeKind::FilledEllipse, {a, b}, 1}};
  if (In(Code, {28, 29, 30, 31, 32})) return {TShape{TShapeKind::Ellipse, {a, b}, 1}};
  const int32_t ha = s / 2, hb = s - ha - 1;
  if (In(Code, {20, 22}))
    return {TShape{TShapeKind::FilledPolygon, {{px, py - ha}, {px + hb, py}, {px, py + hb}, {px - ha, py}}, 1}};
  if (Code == 21) {
    const int32_t d = ha - hb;
    return {TShape{TShapeKind::FilledPolygon,
                   {{px, py - ha},
                    {px - d, py - ha},
                    {px - ha, py - d},
                    {px - ha, py},
                    {px - d, py + hb},
                    {px, py + hb},
                    {px + hb, py},
                    {px + hb, py - d}},
                   1}};
  }
  return {};
}

std::vector<TBar> HistogramBars(const std::vector<TRowPoint>& Points) {
  std::vector<TBar> bars;
  const int32_t n = static_cast<int32_t>(Points.size());
  std::optional<double> lastRight;
  for (int32_t p = 0; p < n; ++p) {
    if (!Points[p].XOk) continue;
    const double x = Points[p].X;
    std::optional<double> left = lastRight;
    if (!left) {
      for (int32_t q = p - 1; q >= 0; --q) {
        if (!Points[q].XOk) continue;
        const double xq = Points[q].X;
        left = (xq + x) / 2;
        if (Points[q].YOk && *left >= xq) bars.push_back({2 * xq - *left, *left, Points[q].Y});
        break;
      }
    }
    if (!left) continue;
    double right = x + (x - *left);
    for (int32_t r = p + 1; r < n; ++r) {
      if (!Points[r].XOk) continue;
      right = (x + Points[r].X) / 2;
      break;
    }
    if (Points[p].YOk) bars.push_back({*left, right, Points[p].Y});
    if (!lastRight || *lastRight <= right) lastRight = right;
  }
  return bars;
}

std::vector<TShape> CurveShapes(int32_t LineKind, const std::vector<TPixel>& Pixels, int32_t BaseY) {
  std::vector<TShape> shapes;
  if (Pixels.empty()) return shapes;
  switch (LineKind) {
    case 1:
      shapes.push_back(TShape{TShapeKind::Line, CollapseColumns(Pixels), 1});
      break;
    case 2:
      for (const TPixel& p : Pixels) shapes.push_back(Line(p, {p.X, BaseY}, 1));
      break;
    case 3: {
      TShape steps{TShapeKind::Line, {Pixels.front()}, 1};
      for (size_t i = 1; i < Pixels.size(); ++i) {
        steps.Points.push_back({Pixels[i].X, Pixels[i - 1].Y});
        steps.Points.push_back(Pixels[i]);
      }
      shapes.push_back(std::move(steps));
      break;
    }
    default:
      break;
  }
  return shapes;
}
