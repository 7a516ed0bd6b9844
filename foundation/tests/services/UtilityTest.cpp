#include <gtest/gtest.h>

#include <cmath>

#include "foundation/services/AngleMode.h"
#include "foundation/services/Palette.h"

namespace {

TEST(AngleMode, DegreesAndRadians) {
  EXPECT_DOUBLE_EQ(SinAngle(Pi / 2), 1.0);  // radians before any call
  SetAngleMode(1, "deg", "rad");
  EXPECT_NEAR(SinAngle(90), 1.0, 1e-15);
  EXPECT_NEAR(ArcTanAngle(1), 45.0, 1e-13);
  EXPECT_EQ(RightAngle(), 90.0);
  EXPECT_EQ(AngleUnitName(), "deg");
  for (uint8_t mode : {0, 2}) {
    SetAngleMode(1, "deg", "rad");
    SetAngleMode(mode, "deg", "radian");
    EXPECT_EQ(AngleFactor(), 1.0);
    EXPECT_EQ(StraightAngle(), Pi);
    EXPECT_EQ(AngleUnitName(), "radian");
  }
}

TEST(Palette, ColoursAndChoices) {
  EXPECT_EQ(PaletteColor(12), 0x0000FFu);  // pure red in the low byte
  EXPECT_EQ(PaletteColor(15), 0xFFFFFFu);
  EXPECT_EQ(PaletteColor(8), 0x808080u);
  EXPECT_EQ(PaletteColor(1), 0x800000u);  // navy: blue in the high byte
  EXPECT_EQ(StandardPalette().palVersion, 768);
  EXPECT_EQ(ColourChoiceColor(8), ColourChoiceColor(10));
  EXPECT_STREQ(ColourChoiceNameKey(7), "ColorNamepink");
  EXPECT_EQ(ColorWithAlpha(0x123456, 255), 0x123456u);
  SetDisplayFacts(16, 1, false);
  EXPECT_EQ(DisplayColourCount(), 1024);
  SetDisplayFacts(8, 1, true);
  EXPECT_EQ(DisplayColourCount(), 256);
  EXPECT_TRUE(IsPaletteDevice());
}

}  // namespace
