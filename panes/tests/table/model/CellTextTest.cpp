// The table grid's cell texts: formats for the screen, the clipboard and the editor, and reading
// an edited text back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "document/settings/ProgramSettings.h"
#include "foundation/conversion/NumberText.h"
#include "panes/table/model/CellText.h"
#include "data/tests/tables/TableFixture.h"

namespace {

class CellTextTest : public TableFixture {};

TEST_F(CellTextTest, Formats) {
  struct Case {
    double Value;
    uint8_t Status;
    int32_t Decimals, MaxChars;
    const char* Want;
  };
  const Case cases[] = {
      {0.5, 0, 2, 8, "0.50"},
      {0.5, 0, 2, 0, "0.5"},
      {123456.5, 0, 2, 6, "1.2E+05"},  // does not fit: exponent form, one exponent zero less
      {1e31, 0, 0, 12, "1.0000E+31"},
      {-1e31, 0, 0, 25, "-1.00000000000000E+31"},
      {0, 0, 3, 0, "0"},
      {0.1 + 0.2, 0, 2, 0, "0.30000000000000004"},
      {1e-18, 0, 2, 0, "1E-18"},
      {2.5e200, 0, 2, 0, "2.5E+200"},
      {1e17, 0, 2, 0, "100000000000000000"},
      {120.0, 0, 2, 0, "120"},
      {7, 5, 2, 8, ""},
      {7, 4, 2, 8, "Invalid"},
      {0, 2, 2, 8, "Infinite"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatCellValue(c.Value, c.Status, c.Decimals, c.MaxChars, false), c.Want)
        << c.Value << " status " << int(c.Status) << " max " << c.MaxChars;
}

TEST_F(CellTextTest, FullPrecisionTextReadsBackBitIdentical) {
  const double values[] = {0.1 + 0.2, 1.0 / 3, -2.0 / 3e-20, 6.02214076e23, 5e-324, 1.7976931348623157e308, 123.456};
  for (double v : values) {
    const std::string text = FormatCellValue(v, 0, 2, 0, false);
    const auto back = ParseCellText(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->Status, 0);
    EXPECT_EQ(std::bit_cast<uint64_t>(back->Value), std::bit_cast<uint64_t>(v)) << text;
  }
}

TEST_F(CellTextTest, ClipboardUsesItsOwnSeparatorAndRestoresTheProgramOne) {
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ClipDecimalPoint = 2;
    s.ClipDecimalChar = ',';
  });
  EXPECT_EQ(FormatCellValue(0.25, 0, 2, 8, true), "0,25");
  EXPECT_EQ(ProgramDecimalSeparator(), '.');
  EXPECT_EQ(FormatCellValue(0.25, 0, 2, 8, false), "0.25");
  SetDecimalSeparator(',');
  EXPECT_EQ(FormatCellValue(0.1 + 0.2, 0, 2, 0, false), "0,30000000000000004");
  SetDecimalSeparator('.');
}

TEST_F(CellTextTest, ReadsNumbersEmptyTextAndStatusWordsInAnyCase) {
  struct Case {
    const char* Text;
    bool Read;
    uint8_t Status;
    double Value;
  };
  const Case cases[] = {{"", true, 5, 0},          {"2.5", true, 0, 2.5},       {"-1E-3", true, 0, -1e-3},
                        {"invalid", true, 4, 0},   {"INVALID", true, 4, 0},     {"iNfInItE", true, 2, 0},
                        {"Unprocessed", true, 1, 0}, {"failed", true, 3, 0},    {"Empty", false, 0, 0},
                        {"2.5x", false, 0, 0},     {"abc", false, 0, 0}};
  for (const Case& c : cases) {
    const auto got = ParseCellText(c.Text);
    ASSERT_EQ(got.has_value(), c.Read) << c.Text;
    if (!got) continue;
    EXPECT_EQ(got->Status, c.Status) << c.Text;
    EXPECT_EQ(got->Value, c.Value) << c.Text;
  }
}

}  // namespace
