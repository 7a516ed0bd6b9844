#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/CodePages.h"
#include "foundation/text/Fonts.h"
#include "foundation/conversion/NumberText.h"

namespace {

// Families with the charsets they cover; a font made for a charset its face lacks gets the
// face's own charset, as the platform's font mapper does.
class FakeFonts : public TFontServices {
public:
  struct Family {
    std::string face;
    std::set<uint8_t> charsets;  // the first is the family's own
    uint8_t own;
  };
  std::vector<Family> families;
  int pixelsPerInch = 96;
  std::map<platform::HFONT, TLogFont> live;
  std::vector<TLogFont> created;
  std::u16string measured;

  std::vector<TFontFamily> FontFamilies() override {
    std::vector<TFontFamily> out;
    for (const Family& f : families) out.push_back({f.face, f.own});
    return out;
  }
  std::string DefaultFace() override { return "Fallback Sans"; }
  platform::HFONT CreateFontIndirect(const TLogFont& record) override {
    live[++next_] = record;
    created.push_back(record);
    return next_;
  }
  void DeleteFont(platform::HFONT font) override { live.erase(font); }
  bool FontTextMetrics(platform::HFONT font, TTextMetric& metrics) override {
    auto it = live.find(font);
    if (it == live.end()) return false;
    metrics = {};
    metrics.CharSet = 0;
    const std::string face = UpperText(Utf16ToUtf8(it->second.Face()));
    for (const Family& f : families) {
      if (UpperText(f.face) == face) metrics.CharSet = f.charsets.count(it->second.CharSet) ? it->second.CharSet : f.own;
    }
    return true;
  }
  int PixelsPerInchY(platform::HDC) override { return pixelsPerInch; }
  bool TextExtent(platform::HDC dc, std::u16string_view text, TTextSize& size) override {
    measured = text;
    size = {static_cast<int32_t>(7 * text.size()), static_cast<int32_t>(dc == 5 ? 13 : 0)};
    return true;
  }
  platform::HDC CreateMemoryContext() override { return 0; }
  void DeleteMemoryContext(platform::HDC) override {}
  platform::HFONT SelectFont(platform::HDC, platform::HFONT) override { return 0; }

private:
  platform::HFONT next_ = 0;
};

class Fonts : public ::testing::Test {
protected:
  void SetUp() override {
    fake_.families = {{"Arial CE", {238}, 238}, {"Tahoma", {0, 238, 204}, 0}, {"Sans", {0}, 0},
                      {"Kyrill CYR", {204}, 204}, {"Arial", {0}, 0}};
    platform::InstallGdiServices({.Fonts = &fake_});
  }
  void TearDown() override {
    platform::InstallGdiServices({});
    EXPECT_TRUE(fake_.live.empty()) << "a probe font was not deleted";
  }

  // The face and charset that CreateFontFromRecord settles on.
  std::pair<std::string, int> Settle(const char* face, uint8_t charset) {
    TLogFont record;
    record.CharSet = charset;
    record.SetFace(Utf8ToUtf16(face));
    const platform::HFONT font = CreateFontFromRecord(record);
    EXPECT_NE(font, 0u);
    EXPECT_EQ(fake_.live.at(font).Face(), record.Face());
    fake_.DeleteFont(font);
    return {Utf16ToUtf8(record.Face()), record.CharSet};
  }

  FakeFonts fake_;
};

TEST_F(Fonts, FaceFallbacks) {
  using R = std::pair<std::string, int>;
  EXPECT_EQ(Settle("Arial", 238), R("Arial CE", 238));   // only the CE face exists for 238
  EXPECT_EQ(Settle("Tahoma CE", 238), R("Tahoma", 238));  // a " CE" face falls back to the plain one
  EXPECT_EQ(Settle("tahoma ce", 238), R("tahoma", 238));  // the suffix is found without case
  EXPECT_EQ(Settle("Kyrill", 204), R("Kyrill CYR", 204));
  EXPECT_EQ(Settle("Tahoma", 204), R("Tahoma", 204));     // exists as asked
  EXPECT_EQ(Settle("Sans", 238), R("Sans", 0));          // no CE face: the face's own charset
  EXPECT_EQ(Settle("Kyrill CYR", 238), R("Kyrill CYR", 204));
  EXPECT_EQ(Settle("Missing", 238), R("Missing", 1));     // left to the system's font mapper
  EXPECT_EQ(Settle("Sans", 1), R("Sans", 0));
  EXPECT_EQ(Settle("", 204), R("", 204));                 // no face: nothing to check
  EXPECT_EQ(Settle("Sans", 161), R("Sans", 0));
}

TEST_F(Fonts, FontExistsAndLongFaces) {
  uint8_t charset = 1;
  EXPECT_TRUE(FontExists("KYRILL cyr", charset));
  EXPECT_EQ(charset, 204);
  charset = 238;
  EXPECT_FALSE(FontExists("Sans", charset));
  EXPECT_EQ(charset, 238);
  EXPECT_FALSE(FontExists("Nothing", charset));
  charset = 1;
  EXPECT_FALSE(FontExists("Nothing", charset));
  EXPECT_EQ(charset, 1);

  const std::string longFace(40, 'x');
  const platform::HFONT font = CreateCharsetFont(-11, 0, 900, 900, 700, true, false, true, 0, 4, 0, 0, 0x26, longFace);
  ASSERT_NE(font, 0u);
  const TLogFont& made = fake_.live.at(font);
  EXPECT_EQ(made.Face(), std::u16string(31, u'x'));
  EXPECT_EQ(made.Height, -11);
  EXPECT_EQ(made.Escapement, 900);
  EXPECT_EQ(made.Weight, 700);
  EXPECT_EQ(made.Italic, 1);
  EXPECT_EQ(made.StrikeOut, 1);
  EXPECT_EQ(made.OutPrecision, 4);
  EXPECT_EQ(made.PitchAndFamily, 0x26);
  EXPECT_EQ(made.CharSet, 1);  // the face exists for no charset
  fake_.DeleteFont(font);
}

TEST_F(Fonts, DefaultFace) {
  auto font = CreateDefaultFont();
  EXPECT_EQ(font->Name, "Tahoma");
  EXPECT_EQ(font->CharSet, 0);  // charset 1 takes the face's own
  EXPECT_EQ(CurrentCharset(), 1);

  fake_.families.erase(fake_.families.begin() + 1);  // no Tahoma
  SetCharset(238);
  TFontObject other;
  other.Name = "Mine";
  SetDefaultFontFace(other);
  EXPECT_EQ(other.Name, "Mine");  // Arial lacks 238
  EXPECT_EQ(other.CharSet, 238);
  SetCharset(1);
  SetDefaultFontFace(other);
  EXPECT_EQ(other.Name, "Arial");

  fake_.families.clear();
  EXPECT_EQ(CreateDefaultFont()->Name, "Fallback Sans");
}

TEST_F(Fonts, PointSizesAndExtents) {
  EXPECT_EQ(PointsToPixels(0, 8), 10);  // 10.67, the remainder dropped
  fake_.pixelsPerInch = 120;
  EXPECT_EQ(PointsToPixels(0, 8), 13);
  EXPECT_EQ(PointsToPixels(0, -8), -13);
  // Sizes beyond the pixels' range saturate instead of wrapping (at 96 per inch this one made
  // exactly 2^31, whose negation overflowed).
  fake_.pixelsPerInch = 96;
  EXPECT_EQ(PointsToPixels(0, 2147483647), 2147483647);
  EXPECT_EQ(PointsToPixels(0, -2147483647 - 1), -2147483647);
  const platform::HFONT huge = CreatePointSizeFont(0, 1610612736);
  EXPECT_EQ(fake_.live.at(huge).Height, -2147483647);
  fake_.DeleteFont(huge);
  fake_.pixelsPerInch = 120;
  const platform::HFONT font = CreatePointSizeFont(0, 8);
  EXPECT_EQ(fake_.live.at(font).Height, -13);
  EXPECT_EQ(fake_.live.at(font).Weight, 400);
  EXPECT_EQ(fake_.live.at(font).PitchAndFamily, 34);
  fake_.DeleteFont(font);

  const std::string text = "\xC3\xA4" "bc";  // 4 bytes, 3 units
  EXPECT_EQ(TextExtent(5, text, 4).Width, 21);
  EXPECT_EQ(fake_.measured, u"äbc");
  EXPECT_EQ(TextExtent(5, text, 1).Width, 7);
  EXPECT_EQ(TextExtent(5, text, 3).Height, 13);
  EXPECT_EQ(TextExtent(5, text, 99).Width, 21);  // never past the text
  EXPECT_EQ(TextExtent(5, text, -1).Width, 0);
}

TEST_F(Fonts, FontOfAnObject) {
  TFontObject object;
  object.Name = "Arial";
  object.CharSet = 238;
  object.Height = 300;
  object.Style = TFontObject::fsBold | TFontObject::fsItalic | TFontObject::fsStrikeOut;
  const platform::HFONT font = CreateFontFromObject(object);
  const TLogFont& record = fake_.live.at(font);
  EXPECT_EQ(Utf16ToUtf8(record.Face()), "Arial CE");  // the face replaced as for records
  EXPECT_EQ(record.CharSet, 238);
  EXPECT_EQ(record.Height, 300);
  EXPECT_EQ(record.Weight, 700);
  EXPECT_EQ(record.Italic, 1);
  EXPECT_EQ(record.Underline, 0);
  EXPECT_EQ(record.StrikeOut, 1);
  fake_.DeleteFont(font);

  object.Style = TFontObject::fsUnderline;
  const platform::HFONT plain = CreateFontFromObject(object);
  EXPECT_EQ(fake_.live.at(plain).Weight, 400);
  EXPECT_EQ(fake_.live.at(plain).Underline, 1);
  EXPECT_EQ(fake_.live.at(plain).Italic, 0);
  fake_.DeleteFont(plain);
}

TEST(FontsWithoutServices, NothingToCreate) {
  const auto previous = platform::GdiServices();
  platform::InstallGdiServices({});
  uint8_t charset = 1;
  EXPECT_FALSE(FontExists("Arial", charset));
  TLogFont record;
  record.SetFace(u"Arial");
  EXPECT_EQ(CreateFontFromRecord(record), 0u);
  EXPECT_EQ(PointsToPixels(0, 72), 96);
  EXPECT_EQ(TextExtent(0, "abc", 3).Width, 0);
  platform::InstallGdiServices(*previous);
}

}  // namespace
