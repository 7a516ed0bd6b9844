// Values to pixels: the inner 80 %, the equal-scale option and saturation far outside.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "data/tables/ColumnType.h"
#include "diagram/axes/model/DiagramMapping.h"

namespace {

TEST(DiagramMapping, TheViewFillsTheInnerEightyPercent) {
  double xmax = 100;
  const TDiagramMapping m = MappingFor(320, 190, 0, xmax, 0, 100, {});
  EXPECT_EQ(m.XToPixel(0), 32);
  EXPECT_EQ(m.XToPixel(100), 288);
  EXPECT_EQ(m.YToPixel(0), 171);
  EXPECT_EQ(m.YToPixel(100), 19);
  EXPECT_DOUBLE_EQ(m.PixelToX(160), 50);
  EXPECT_DOUBLE_EQ(m.PixelToY(95), 50);
}

TEST(DiagramMapping, AnEmptyViewIsWidened) {
  double xmax = 5;
  const TDiagramMapping m = MappingFor(320, 190, 5, xmax, 2, 2, {});
  EXPECT_DOUBLE_EQ(xmax, 5.1);  // the view itself
  EXPECT_TRUE(std::isfinite(m.YScale));
  EXPECT_EQ(m.YToPixel(2), 171);
}

TEST(DiagramMapping, KeepRatioGivesEqualScalesCentred) {
  double xmax = 100;
  const TDiagramMapping m = MappingFor(320, 190, -100, xmax, -100, 100, {true, 96, 96});
  EXPECT_DOUBLE_EQ(std::fabs(m.XScale), std::fabs(m.YScale));
  // A circle of radius 100 around the origin: as wide as high, centred in the client.
  const int32_t w = m.XToPixel(100) - m.XToPixel(-100);
  const int32_t h = m.YToPixel(-100) - m.YToPixel(100);
  EXPECT_NEAR(w, h, 1);
  EXPECT_NEAR(m.XToPixel(0), 160, 1);
  EXPECT_NEAR(m.YToPixel(0), 95, 1);
}

TEST(DiagramMapping, PixelsSaturateFarOutside) {
  double xmax = 1;
  const TDiagramMapping m = MappingFor(320, 190, 0, xmax, 0, 1, {});
  EXPECT_EQ(m.XToPixel(1e300), PixelLimit);
  EXPECT_EQ(m.XToPixel(-1e300), -PixelLimit);
  EXPECT_EQ(m.YToPixel(std::numeric_limits<double>::infinity()), -PixelLimit);
  EXPECT_EQ(m.XToPixel(std::nan("")), 0);
}

TEST(DiagramMapping, PixelsRoundHalvesToEvenInEveryRoundingMode) {
  const struct {
    double Value;
    int32_t Pixel;
  } cases[] = {{2.5, 2},   {3.5, 4},     {-2.5, -2},    {-3.5, -4},   {2.4999999, 2}, {2.5000001, 3},
               {-2.4, -2}, {-2.6, -3},   {0.5, 0},      {-0.5, 0},    {7, 7},         {-7, -7},
               {1048575.5, 1048576}, {-1048574.5, -1048574}, {1048575.4, 1048575}};
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const auto& c : cases) EXPECT_EQ(SaturatedPixel(c.Value), c.Pixel) << c.Value << " in mode " << mode;
  }
  std::fesetround(FE_TONEAREST);
}

TEST(DiagramMapping, RightAxisValuesArePlottedOnTheLeftScale) {
  const TRightAxisLink link = TRightAxisLink::From(0, 10, 100, 200);
  EXPECT_DOUBLE_EQ(link.ToY2(5), 150);
  EXPECT_DOUBLE_EQ(link.FromY2(150), 5);
  EXPECT_DOUBLE_EQ(PlotY(link, 150, false, AxisY2), 5);
  EXPECT_DOUBLE_EQ(PlotY(link, 150, false, AxisY1), 150);
  EXPECT_DOUBLE_EQ(PlotY(link, 150, true, AxisY2), 0);
  // A degenerate link keeps values finite.
  const TRightAxisLink flat = TRightAxisLink::From(0, 10, 5, 5);
  EXPECT_TRUE(std::isfinite(flat.FromY2(7)));
}

}  // namespace
