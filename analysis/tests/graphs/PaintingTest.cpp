#include <gtest/gtest.h>

#include <QImage>
#include <QPolygon>

#include "analysis/graphs/Painting.h"

namespace {

struct TCovered {
  int Count = 0;
  QRect Box;
};

TCovered Paint(int32_t Code) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintShapes(painter, MarkerShapes(Code, {20, 20}), Qt::black);
  }
  TCovered c;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        ++c.Count;
        c.Box |= QRect(x, y, 1, 1);
      }
  return c;
}

TEST(MarkerPixels, EachCodeCoversItsBox) {
  EXPECT_EQ(Paint(0).Count, 0);
  EXPECT_EQ(Paint(2).Count, 1);
  // A filled square of size s covers s x s pixels.
  for (int32_t code : {3, 4, 5, 6, 13, 14}) {
    const int32_t s = MarkerSize(code);
    EXPECT_EQ(Paint(code).Count, s * s) << code;
  }
  for (int32_t code = 1; code < MarkerCount; ++code) {
    const TCovered c = Paint(code);
    const int32_t s = MarkerSize(code);
    EXPECT_GT(c.Count, 0) << code;
    EXPECT_TRUE(QRect(20 - s - 2, 20 - s - 2, 2 * s + 5, 2 * s + 5).contains(c.Box)) << code;
  }
  // The unfilled square leaves its inside white.
  EXPECT_LT(Paint(27).Count, Paint(14).Count);
}

TEST(FramePixels, AxesAndLabelsArePainted) {
  const TScales s = ComputeScales(0, 10, 0, 10, 320, 184);
  TAxesInput in;
  in.XLow = s.XLow;
  in.XHigh = s.XHigh;
  in.YLow = s.YLow;
  in.YHigh = s.YHigh;
  in.OriginX = s.OriginX;
  in.OriginY = s.OriginY;
  in.XScale = s.XScale;
  in.YScale = s.YScale;
  in.PlotHeight = s.PlotHeight;
  in.YTitle = "v";
  QImage image(320, 184, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintAxes(painter, LayOutAxes(in, MeasureDiagramText), Qt::black);
  }
  const int32_t axisX = s.XToPixel(0), axisY = s.YToPixel(0);
  EXPECT_EQ(image.pixel(axisX, (axisY + s.YToPixel(10)) / 2), qRgb(0, 0, 0)) << "the vertical axis";
  EXPECT_EQ(image.pixel((axisX + s.XToPixel(10)) / 2, axisY), qRgb(0, 0, 0)) << "the horizontal axis";
  int dark = 0;
  for (int y = axisY + 4; y < 184; ++y)
    for (int x = 0; x < 320; ++x) dark += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(dark, 20) << "labels below the axis";
}

// Many points in one pixel column are drawn through at most four of them, and the line covers
// exactly the pixels of the line through all of them.
TEST(CurvePixels, ACrowdedColumnCoversWhatTheWholeLineCovers) {
  std::vector<TPixel> px;
  uint32_t state = 7;
  for (int i = 0; i < 600; ++i) {
    state = state * 1664525u + 1013904223u;
    px.push_back({i / 30 + (i % 7 == 0 ? 1 : 0), static_cast<int32_t>(state >> 25)});
  }
  const std::vector<TShape> shapes = CurveShapes(1, px, 0);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_LE(shapes[0].Points.size(), 4u * 600 / 6);
  auto paint = [](auto&& draw) {
    QImage image(40, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
  };
  const QImage all = paint([&](QPainter& p) {
    QPolygon line;
    for (const TPixel& q : px) line << QPoint(q.X, q.Y);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(line);
  });
  EXPECT_EQ(paint([&](QPainter& p) { PaintShapes(p, shapes, Qt::black); }), all);
}

}  // namespace
