#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

#include "foundation/text/CodePages.h"
#include "foundation/text/Fonts.h"

namespace {

// Restores the program's charset after a test.
class CharsetScope {
public:
  explicit CharsetScope(uint8_t charset) : previous_(CurrentCharset()) { SetCharset(charset); }
  ~CharsetScope() { SetCharset(previous_); }

private:
  uint8_t previous_;
};

// What the system's iconv makes of one byte: its UTF-16 unit, or -1 when undefined.
int IconvUnit(const char* name, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8];
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 2) return -1;
  return out[0] | (out[1] << 8);
}

TEST(CodePages, TablesEqualTheSystemsConverters) {
  const struct {
    int page;
    const char* name;
  } pages[] = {{1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
               {1257, "CP1257"}, {437, "IBM437"},  {852, "IBM852"},  {866, "IBM866"}};
  for (const auto& p : pages) {
    const TCodePageTable* table = CodePageTable(p.page);
    ASSERT_NE(table, nullptr) << p.page;
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
      int expected = b < 128 ? b : IconvUnit(p.name, static_cast<unsigned char>(b));
      ASSERT_NE(expected, -2) << "iconv lacks " << p.name;
      if (expected == -1) {
        ++undefined;
        const bool control = p.page == 1252 && (b == 129 || b == 141 || b == 143 || b == 144 || b == 157);
        expected = control ? b : '?';
      }
      EXPECT_EQ((*table)[b], expected) << p.page << " byte " << b;
    }
    if (p.page < 1000) {
      EXPECT_EQ(undefined, 0) << p.page;
    }
  }
  EXPECT_EQ(CodePageTable(1255), nullptr);
}

TEST(CodePages, CharsetChoosesTables) {
  EXPECT_EQ(CharsetToCodePage(0), 1252);
  EXPECT_EQ(CharsetToCodePage(177), 1255);
  EXPECT_EQ(CharsetToCodePage(238), 1250);
  EXPECT_EQ(CharsetToCodePage(1), -1);
  const std::string b192(1, '\xC0'), b129(1, '\x81');
  struct Case {
    uint8_t charset;
    const std::string& byte;
    const char* utf8;
  } cases[] = {
      {204, b192, "\xD0\x90"},  // U+0410
      {0, b192, "\xC3\x80"},    // U+00C0
      {177, b192, "\xC3\x80"},  // no own table: 1252
      {0, b129, "\xC2\x81"},    // the 1252 control character
      {238, b129, "?"},         // undefined in 1250
  };
  for (const Case& c : cases) {
    CharsetScope scope(c.charset);
    EXPECT_EQ(CodePageToUtf8(c.byte), c.utf8) << int{c.charset};
  }
}

TEST(CodePages, SetCharsetMakesTablesCurrent) {
  CharsetScope scope(204);
  EXPECT_EQ(CurrentCharset(), 204);
  EXPECT_EQ(SharedFontRecord().CharSet, 204);
  EXPECT_EQ(Utf8ToCodePage("?"), "?");
  EXPECT_EQ(Utf8ToCodePage("\xC3\xA4"), "?");         // ä is not in 1251
  EXPECT_EQ(Utf8ToCodePage("\xD0\x90z"), "\xC0z");     // А
  EXPECT_EQ(Utf8ToCodePage("\xE2\x84\x96!"), "\xB9!");  // № as the first character, three bytes
  EXPECT_EQ(AnsiToOem("\xC0"), "\x80");                 // А in 866
  EXPECT_EQ(OemToAnsi("\x80"), "\xC0");
  // A given table or map wins over the program's own.
  const TCodePageTable* table;
  auto map = std::make_unique<TUnicodeToByteMap>();
  TByteMap dosToWindows, windowsToDos;
  BuildCharsetTables(0, table, *map, dosToWindows, windowsToDos);
  EXPECT_EQ(CodePageToUtf8("\xC0", table), "\xC3\x80");
  EXPECT_EQ(Utf8ToCodePage("\xE2\x82\xAC", map.get()), "\x80");  // €
  EXPECT_EQ(AnsiToOem("\xC4\x80", &windowsToDos), "\x8E?");       // Ä, and € that 437 lacks
  EXPECT_EQ(OemToAnsi("\x8E\xB0", &dosToWindows), "\xC4?");       // Ä, and a box character
}

TEST(CodePages, EveryDefinedByteSurvivesUtf8) {
  for (uint8_t charset : {0, 161, 162, 186, 204, 238}) {
    const TCodePageTable* table;
    auto map = std::make_unique<TUnicodeToByteMap>();
    TByteMap d, w;
    BuildCharsetTables(charset, table, *map, d, w);
    std::string all;
    for (int b = 0; b < 256; ++b) {
      if ((*table)[b] != u'?' || b == '?') all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(all, table), map.get()), all) << int{charset};
  }
}

TEST(CodePages, MalformedUtf8BecomesQuestionMarks) {
  CharsetScope scope(0);
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xF0\x9F\x98\x80" "b", "a?b"},      // four bytes: beyond the tables
      {"a\xF8\x88\x80\x80\x80" "b", "a?b"},  // five bytes
      {"a\xC3", "a?"},                       // cut off at the end
      {"a\xE2\x82", "a?"},
      {"a\x80\xBF" "b", "a??b"},             // continuation bytes without a lead
      {"\xFE\xFF", "??"},
      {"\xC3(b", "?(b"},                     // the lead's sequence breaks; "(" is kept
      {"\xC0\xAF", "?"},                     // overlong "/"
      {"\xE0\x80\xAF", "?"},
      {"\xC3\xA4\xC3", "\xE4?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCodePage(c.in), c.out) << c.in;

  std::mt19937 random(3);
  for (int i = 0; i < 3000; ++i) {
    std::string s(random() % 40, '\0');
    for (char& ch : s) ch = static_cast<char>(random() % 4 == 0 ? random() % 128 : 128 + random() % 128);
    EXPECT_LE(Utf8ToCodePage(s).size(), s.size());
    Utf8ToUtf16(s);
  }
}

TEST(CodePages, Utf16Conversions) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"aä€\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\xC3" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf16ToUtf8(u"aä€\U0001F600"), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
