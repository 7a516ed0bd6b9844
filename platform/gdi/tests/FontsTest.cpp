#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>

#include <stdlib.h>

#include <algorithm>
#include <string>

#include "foundation/text/CodePages.h"
#include "platform/gdi/DeviceContext.h"
#include "foundation/text/Fonts.h"
#include "platform/gdi/QtFontServices.h"

// Fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// One GUI application for the whole program, on the offscreen platform.
class QtFontsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "platform_gdi_tests";
    static char* argv[] = {name, nullptr};
    // CMake sets it too; the fonts must not depend on a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtFontsEnvironment);

// The font services installed for each test.
class QtFonts : public ::testing::Test {
protected:
  void SetUp() override { SetFontServices(&platform::QtFonts()); }
};

bool HasFamily(const std::string& face) {
  uint8_t charset = 1;
  return FontExists(face, charset);
}

TEST_F(QtFonts, FamiliesAndTheirCharsets) {
  const auto families = platform::QtFonts().FontFamilies();
  const auto dejavu = std::find_if(families.begin(), families.end(),
                                   [](const TFontFamily& f) { return f.FaceName == "DejaVu Sans"; });
  ASSERT_NE(dejavu, families.end());
  EXPECT_EQ(dejavu->CharSet, 0);
  EXPECT_EQ(platform::QtFonts().DefaultFace(), "DejaVu Sans");

  for (uint8_t charset : {0, 238, 204, 161, 162, 186}) {
    uint8_t c = charset;
    EXPECT_TRUE(FontExists("dejavu sans", c)) << int{charset};  // covers these code pages
  }
  uint8_t thai = 222;
  EXPECT_FALSE(FontExists("DejaVu Sans", thai));
  uint8_t any = 1;
  EXPECT_FALSE(FontExists("No Such Face", any));
}

TEST_F(QtFonts, MissingFacesFallBack) {
  if (HasFamily("Arial") || HasFamily("Arial CE")) GTEST_SKIP() << "Arial is installed here";
  TLogFont record;
  record.CharSet = 238;
  record.SetFace(u"Arial");
  const platform::HFONT font = CreateFontFromRecord(record);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(record.Face(), u"Arial");  // left to the font mapper
  EXPECT_EQ(record.CharSet, 1);
  TTextMetric m;
  ASSERT_TRUE(platform::QtFonts().FontTextMetrics(font, m));
  EXPECT_GT(m.Height, 0);
  platform::QtFonts().DeleteFont(font);

  if (HasFamily("Tahoma")) GTEST_SKIP() << "Tahoma is installed here";
  SetCharset(238);
  const auto defaultFont = CreateDefaultFont();
  EXPECT_EQ(defaultFont->Name, "DejaVu Sans");
  EXPECT_EQ(defaultFont->CharSet, 238);
  SetCharset(1);
}

TEST_F(QtFonts, Win32StyleMetrics) {
  const platform::HFONT font = CreateCharsetFont(-11, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0x22, "DejaVu Sans");
  ASSERT_NE(font, 0u);
  TTextMetric m;
  ASSERT_TRUE(platform::QtFonts().FontTextMetrics(font, m));
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_EQ(m.InternalLeading, m.Height - 11);  // the character height is what was asked for
  EXPECT_GE(m.InternalLeading, 0);
  EXPECT_GE(m.ExternalLeading, 0);
  EXPECT_GT(m.AveCharWidth, 0);
  EXPECT_GE(m.MaxCharWidth, m.AveCharWidth);
  EXPECT_EQ(m.Weight, 400);
  EXPECT_EQ(m.CharSet, 0);
  EXPECT_EQ(m.PitchAndFamily & 1, 1);  // variable pitch

  const platform::HFONT bold = CreateCharsetFont(20, 0, 0, 0, 700, true, true, false, 204, 0, 0, 0, 0, "DejaVu Sans");
  TTextMetric b;
  ASSERT_TRUE(platform::QtFonts().FontTextMetrics(bold, b));
  EXPECT_NEAR(b.Height, 20, 1);  // a positive height is the cell
  EXPECT_EQ(b.Weight, 700);
  EXPECT_EQ(b.Italic, 1);
  EXPECT_EQ(b.Underlined, 1);
  EXPECT_EQ(b.CharSet, 204);

  QFont qfont;
  ASSERT_TRUE(platform::QtFonts().FontOf(font, qfont));
  EXPECT_EQ(QFontInfo(qfont).family(), "DejaVu Sans");
  platform::QtFonts().DeleteFont(font);
  platform::QtFonts().DeleteFont(bold);
  EXPECT_FALSE(platform::QtFonts().FontTextMetrics(font, m));
  EXPECT_FALSE(platform::QtFonts().FontOf(font, qfont));
}

TEST_F(QtFonts, ExtentsOnContexts) {
  platform::DeviceContext dc(120);
  EXPECT_EQ(PointsToPixels(dc.Handle(), 8), 13);
  EXPECT_EQ(PointsToPixels(0, 72), platform::ScreenPixelsPerInchY());

  const platform::HFONT font = CreatePointSizeFont(dc.Handle(), 8);
  ASSERT_NE(font, 0u);
  EXPECT_EQ(SharedFontRecord().Height, -13);
  EXPECT_EQ(dc.SelectFont(font), 0u);
  TTextMetric m;
  ASSERT_TRUE(platform::QtFonts().TextMetricsOf(dc.Handle(), m));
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
  platform::QtFonts().DeleteFont(font);
}

}  // namespace
