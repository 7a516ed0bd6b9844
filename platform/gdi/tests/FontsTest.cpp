/*
 * Checks the Qt font services against real fonts: the charsets a family offers, Win32-style text
 * metrics, and text extents on device contexts. A global test environment prepares Qt before the
 * first test runs. The tests then share the one QtFonts() object and delete the fonts they create,
 * so that one test's handles don't remain for the next.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include <algorithm>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/QtFontServices.h"
#include "testing/QtFonts.h"

namespace {

// One GUI application for the whole program, on the offscreen platform, and the fonts.
class QtFontsEnvironment : public ::testing::Environment {
public:
  void SetUp() override { harness::KeepQtFonts(); }
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtFontsEnvironment);

// A font of DejaVu Sans for a charset.
TLogFont DejaVu(uint8_t charset, int32_t height = -11) {
  // A negative height asks for the character height without internal leading, a positive one for
  // the whole cell. The tests use both.
  TLogFont record;
  record.Height = height;
  record.CharSet = charset;
  record.PitchAndFamily = 0x22;
  record.SetFace(u"DejaVu Sans");
  return record;
}

TEST(QtFonts, FamiliesAndTheirCharsets) {
  const auto families = platform::QtFonts().FontFamilies();
  const auto dejavu = std::find_if(families.begin(), families.end(),
                                   [](const TFontFamily& f) { return f.FaceName == "DejaVu Sans"; });
  ASSERT_NE(dejavu, families.end());
  EXPECT_EQ(dejavu->CharSet, 0);
  EXPECT_EQ(platform::QtFonts().DefaultFace(), "DejaVu Sans");
  EXPECT_TRUE(std::none_of(families.begin(), families.end(),
                           [](const TFontFamily& f) { return f.FaceName == "No Such Face"; }));

  // A font keeps the charset asked for where its face covers the code page, else it gets the
  // face's own.
  const auto charsetOf = [](uint8_t charset) {
    // Each call makes a font, reads the charset its metrics report and deletes it again, so only
    // the number leaves the lambda.
    const platform::HFONT font = platform::QtFonts().CreateFontIndirect(DejaVu(charset));
    TTextMetric m;
    EXPECT_TRUE(platform::QtFonts().FontTextMetrics(font, m));
    platform::QtFonts().DeleteFont(font);
    return int{m.CharSet};
  };
  for (uint8_t charset : {0, 238, 204, 161, 162, 186}) EXPECT_EQ(charsetOf(charset), charset);
  EXPECT_EQ(charsetOf(222), 0);  // no Thai
}

TEST(QtFonts, Win32StyleMetrics) {
  const platform::HFONT font = platform::QtFonts().CreateFontIndirect(DejaVu(0));
  ASSERT_NE(font, 0u);
  TTextMetric m;
  ASSERT_TRUE(platform::QtFonts().FontTextMetrics(font, m));
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  // The record asked for -11, so whatever the cell has beyond 11 is internal leading: a cell of 13
  // would give 2.
  EXPECT_EQ(m.InternalLeading, m.Height - 11);  // the character height is what was asked for
  EXPECT_GE(m.InternalLeading, 0);
  EXPECT_GE(m.ExternalLeading, 0);
  EXPECT_GT(m.AveCharWidth, 0);
  EXPECT_GE(m.MaxCharWidth, m.AveCharWidth);
  EXPECT_EQ(m.Weight, 400);
  EXPECT_EQ(m.CharSet, 0);
  // In text metrics the low bit is set for variable pitch, the reverse of what the Win32 name
  // TMPF_FIXED_PITCH suggests.
  EXPECT_EQ(m.PitchAndFamily & 1, 1);  // variable pitch

  TLogFont record = DejaVu(204, 20);
  record.Weight = 700;
  record.Italic = 1;
  record.Underline = 1;
  record.PitchAndFamily = 0;
  const platform::HFONT bold = platform::QtFonts().CreateFontIndirect(record);
  TTextMetric b;
  ASSERT_TRUE(platform::QtFonts().FontTextMetrics(bold, b));
  // The cell may miss the height by one pixel, since a font's ascent and descent are rounded to
  // whole pixels.
  EXPECT_NEAR(b.Height, 20, 1);  // a positive height is the cell
  EXPECT_EQ(b.Weight, 700);
  EXPECT_EQ(b.Italic, 1);
  EXPECT_EQ(b.Underlined, 1);
  EXPECT_EQ(b.CharSet, 204);

  QFont qfont;
  ASSERT_TRUE(platform::QtFonts().FontOf(font, qfont));
  // QFontInfo reports the font Qt really matched, while QFont::family() would only repeat the
  // requested name.
  EXPECT_EQ(QFontInfo(qfont).family(), "DejaVu Sans");
  platform::QtFonts().DeleteFont(font);
  platform::QtFonts().DeleteFont(bold);
  // A deleted handle is unknown to every lookup, which then returns false.
  EXPECT_FALSE(platform::QtFonts().FontTextMetrics(font, m));
  EXPECT_FALSE(platform::QtFonts().FontOf(font, qfont));
}

TEST(QtFonts, ExtentsOnContexts) {
  platform::DeviceContext dc(120);
  EXPECT_EQ(platform::QtFonts().PixelsPerInchY(dc.Handle()), 120);
  // Handle 0 stands for the screen, so it gives the screen's resolution and not the 120 of the
  // context above.
  EXPECT_EQ(platform::QtFonts().PixelsPerInchY(0), platform::ScreenPixelsPerInchY());

  const platform::HFONT font = platform::QtFonts().CreateFontIndirect(DejaVu(0, -13));
  ASSERT_NE(font, 0u);
  EXPECT_EQ(dc.SelectFont(font), 0u);
  TTextMetric m;
  ASSERT_TRUE(platform::QtFonts().TextMetricsOf(dc.Handle(), m));
  TTextSize one, two, none;
  ASSERT_TRUE(platform::QtFonts().TextExtent(dc.Handle(), u"Hello", one));
  ASSERT_TRUE(platform::QtFonts().TextExtent(dc.Handle(), u"HelloHello", two));
  ASSERT_TRUE(platform::QtFonts().TextExtent(dc.Handle(), u"", none));
  EXPECT_GT(one.Width, 0);
  // Ten letters should be twice as wide as five; one pixel is allowed for rounding.
  EXPECT_NEAR(two.Width, 2 * one.Width, 1);
  EXPECT_EQ(one.Height, m.Height);
  // Empty text is measured successfully, with width 0, and is not treated as a failure.
  EXPECT_EQ(none.Width, 0);

  TTextSize screen;
  ASSERT_TRUE(platform::QtFonts().TextExtent(0, u"Hello", screen));  // the screen's context, its default font
  EXPECT_GT(screen.Width, 0);
  // The context is destroyed when the lambda returns, which leaves a handle that once was valid.
  // Unlike 0, it must not fall back to the screen.
  const platform::HDC gone = [] {
    platform::DeviceContext temporary;
    return temporary.Handle();
  }();
  TTextSize unknown;
  EXPECT_FALSE(platform::QtFonts().TextExtent(gone, u"Hello", unknown));
  // The font is deselected first so that the context, which lives until the end of the test,
  // doesn't keep a deleted handle.
  dc.SelectFont(0);
  platform::QtFonts().DeleteFont(font);
}

}  // namespace
