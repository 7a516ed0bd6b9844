// The font functions over the platform's real fonts (DejaVu Sans, offscreen).
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/CodePages.h"
#include "foundation/text/Fonts.h"
#include "platform/gdi/DeviceContext.h"
#include "testing/QtFonts.h"

namespace {

class PlatformFonts : public ::testing::Test {
protected:
  void SetUp() override { harness::UseQtFonts(); }
};

bool HasFamily(const std::string& face) {
  uint8_t charset = 1;
  return FontExists(face, charset);
}

TEST_F(PlatformFonts, FacesAndTheCodePagesTheyCover) {
  for (uint8_t charset : {0, 238, 204, 161, 162, 186}) {
    uint8_t c = charset;
    EXPECT_TRUE(FontExists("dejavu sans", c)) << int{charset};  // covers these code pages
  }
  uint8_t thai = 222;
  EXPECT_FALSE(FontExists("DejaVu Sans", thai));
  uint8_t any = 1;
  EXPECT_FALSE(FontExists("No Such Face", any));
}

TEST_F(PlatformFonts, MissingFacesFallBack) {
  if (HasFamily("Arial") || HasFamily("Arial CE")) GTEST_SKIP() << "Arial is installed here";
  TLogFont record;
  record.CharSet = 238;
  record.SetFace(u"Arial");
  const platform::HFONT font = CreateFontFromRecord(record);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(record.Face(), u"Arial");  // left to the font mapper
  EXPECT_EQ(record.CharSet, 1);
  TTextMetric m;
  ASSERT_TRUE(FontServices()->FontTextMetrics(font, m));
  EXPECT_GT(m.Height, 0);
  FontServices()->DeleteFont(font);

  if (HasFamily("Tahoma")) GTEST_SKIP() << "Tahoma is installed here";
  SetCharset(238);
  const auto defaultFont = CreateDefaultFont();
  EXPECT_EQ(defaultFont->Name, "DejaVu Sans");
  EXPECT_EQ(defaultFont->CharSet, 238);
}

TEST_F(PlatformFonts, CharsetFontsCarryTheirRecord) {
  const platform::HFONT font = CreateCharsetFont(-11, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0x22, "DejaVu Sans");
  ASSERT_NE(font, 0u);
  TTextMetric m;
  ASSERT_TRUE(FontServices()->FontTextMetrics(font, m));
  EXPECT_EQ(m.InternalLeading, m.Height - 11);  // the character height is what was asked for
  EXPECT_EQ(m.Weight, 400);
  EXPECT_EQ(m.CharSet, 0);
  EXPECT_EQ(m.PitchAndFamily & 1, 1);  // variable pitch

  const platform::HFONT bold = CreateCharsetFont(20, 0, 0, 0, 700, true, true, false, 204, 0, 0, 0, 0, "DejaVu Sans");
  TTextMetric b;
  ASSERT_TRUE(FontServices()->FontTextMetrics(bold, b));
  EXPECT_NEAR(b.Height, 20, 1);  // a positive height is the cell
  EXPECT_EQ(b.Weight, 700);
  EXPECT_EQ(b.Italic, 1);
  EXPECT_EQ(b.Underlined, 1);
  EXPECT_EQ(b.CharSet, 204);
  FontServices()->DeleteFont(font);
  FontServices()->DeleteFont(bold);
}

TEST_F(PlatformFonts, ExtentsOnContexts) {
  platform::DeviceContext dc(120);
  EXPECT_EQ(PointsToPixels(dc.Handle(), 8), 13);
  EXPECT_EQ(PointsToPixels(0, 72), platform::ScreenPixelsPerInchY());

  const platform::HFONT font = CreatePointSizeFont(dc.Handle(), 8);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(SharedFontRecord().Height, -13);
  EXPECT_EQ(dc.SelectFont(font), 0u);
  TTextMetric m;
  ASSERT_TRUE(FontServices()->FontTextMetrics(font, m));
  const TTextSize one = TextExtent(dc.Handle(), "Hello", 5);
  const TTextSize two = TextExtent(dc.Handle(), "HelloHello", 10);
  EXPECT_GT(one.Width, 0);
  EXPECT_NEAR(two.Width, 2 * one.Width, 1);
  EXPECT_EQ(one.Height, m.Height);
  EXPECT_EQ(TextExtent(dc.Handle(), "Hello", 0).Width, 0);
  EXPECT_EQ(TextExtent(dc.Handle(), "\xC3\xA4\xC3\xA4", 4).Width, TextExtent(dc.Handle(), "\xC3\xA4\xC3\xA4", 2).Width);

  EXPECT_GT(TextExtent(0, "Hello", 5).Width, 0);  // the screen's context, its default font
  const platform::HDC gone = [] {
    platform::DeviceContext temporary;
    return temporary.Handle();
  }();
  EXPECT_EQ(TextExtent(gone, "Hello", 5).Width, 0);
  dc.SelectFont(0);
  FontServices()->DeleteFont(font);
}

}  // namespace
