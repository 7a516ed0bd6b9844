// Text widths measured with the fonts of the image (DejaVu Sans, offscreen), as the device
// program measures them.
#include <gtest/gtest.h>

#include "document/elements/MeterValueElement.h"
#include "testing/QtFonts.h"

namespace {

TEST(ScreenFontWidths, MeasuredAtAThousandTimesTheBoxHeight) {
  harness::UseQtFonts();
  TFontObject font;
  font.Name = "DejaVu Sans";
  const double one = TextWidthFor(font, 0.1, {"0"});
  EXPECT_EQ(font.Height, 100);
  // A digit is about 0.64 of the font's size, which is less than its cell height.
  EXPECT_GT(one, 0.04);
  EXPECT_LT(one, 0.07);
  const double four = TextWidthFor(font, 0.1, {"0000"});
  EXPECT_NEAR(four, 4 * one, 0.002);
  EXPECT_EQ(TextWidthFor(font, 0.1, {"1234567890"}), TextWidthFor(font, 0.1, {"0000000000"}));  // even digits
  EXPECT_EQ(TextWidthFor(font, 0.1, {"0", "##", "0000"}), four);  // the widest
  EXPECT_NEAR(TextWidthFor(font, 0.2, {"0000"}), 2 * four, 0.03 * four);  // the cell height rounds to a pixel size
  font.Style = TFontObject::fsBold;
  EXPECT_GT(TextWidthFor(font, 0.1, {"0000"}), four);
}

}  // namespace
