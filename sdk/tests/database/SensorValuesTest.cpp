/*
 * Checks the text readers behind the sensor file's values and the fixed-width text fields, without
 * a board or an open library. Input that cannot be read gives 0 instead of an error, so the tables
 * mostly pin down where reading stops and what is left by then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/database/SensorValues.h"
#include "sdk/database/WideText.h"

using namespace bexil;

// Blanks around a number are skipped, and reading ends at the first character that does not fit:
// 0x12G4 gives 0x12. Only a lower-case 0x starts a hexadecimal number, so 0X1F stops after its 0.
TEST(SensorValues, Numbers) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"3FFF", 3},          {"FFFF", 0},       {"0x3FFF", 16383},   {"0xFFFFFFFF", -1},  {"0x1FFFFFFFF", -1},
      {"0X1F", 0},          {"", 0},           {"-1", -1},          {"+42", 42},         {"-", 0},
      {"  0x10 \n", 16},    {"\t 255\r\n", 255}, {"0x", 0},         {"0xab", 0xAB},      {"0x12G4", 0x12},
      {"12 34", 12},        {"--1", 0},        {"4294967295", -1},  {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"0x0FF2", 0x0FF2},   {"007", 7},        {"1.9", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

// A leading point gives 0, though -.5 is read. Exponents are not understood, so 1e3.0 ends at the
// e and gives 1.
TEST(SensorValues, RealNumbers) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"+1.25", 1.25f}, {"1100", 1100.0f}, {"0x10", 16.0f},   {".5", 0.0f},      {"-.5", -0.5f},  {"-40.0", -40.0f},
      {"1.", 1.0f},     {"3.5abc", 3.5f},  {"--1.5", 0.0f},   {"a.5", 0.0f},     {"", 0.0f},      {"-1", -1.0f},
      {" 2.5 ", 2.5f},  {"1e3.0", 1.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadReal(c.text), c.value) << '"' << c.text << '"';
  // Beyond a float: no number rather than infinity.
  EXPECT_EQ(ReadReal(std::string(60, '9') + ".0"), 0.0f);
  // This is the largest finite float, which must not turn into infinity on the way.
  EXPECT_TRUE(std::isfinite(ReadReal("340282346638528859811704183484516925440.0")));
}

TEST(SensorValues, KeywordsFlagsAndLists) {
  const struct {
    const char* text;
    std::int32_t keyword;
    std::int32_t keywordOrNumber;
  } cases[] = {
      {"IIC_CLK_50KHZ", 1, 1},          {"IIC_CLK_65KHZ", 2, 2},       {"IIC_CLK_125KHZ", 6, 6},
      {"IIC_CLK_530KHZ", 33, 33},       {"IIC_CLK_545KHZ", 0, 0},      {"IIC_CLK_060KHZ", 0, 0},
      {"IIC_DATA8", 1, 1},              {"IIC_DATA32", 4, 4},          {"iic_data8", 0, 0},
      {"200", 0, 200},                  {"8", 0, 8},                   {"READ_ADDRESS_DATA", 0, 0},
      {"SCC_WRITE_NOADDRESS_DATA", 132, 132}, {"READ_ADC_DATA", 160, 160}, {"SCC_FILTER_AVG", 241, 241},
      {"NO_TYPE", 0, 0},                {"K_TYPE", 3, 3},              {"Z_EEPROM_TYPE", 6, 6},
      {" C_EEPROM_TYPE\n", 2, 2},       {"0x20", 0, 32},
  };
  // The clock names fit steps of 15 from 50: 125 gives (125 - 50) / 15 + 1 = 6. The second reader
  // falls back to a number when no keyword matches.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadKeyword(c.text), c.keyword) << c.text;
    EXPECT_EQ(ReadKeywordOrNumber(c.text), c.keywordOrNumber) << c.text;
  }
  EXPECT_EQ(ReadFlag("SIGNED"), 1);
  EXPECT_EQ(ReadFlag("UNSIGNED"), 0);
  EXPECT_EQ(ReadFlag("signed"), 0);

  using List = std::vector<std::int32_t>;
  EXPECT_EQ(ReadNumberList("2,3", 4), (List{2, 3}));
  EXPECT_EQ(ReadNumberList("1", 4), (List{1}));
  // An empty item counts as 0, so an empty text gives one element, and a trailing comma adds one.
  EXPECT_EQ(ReadNumberList("", 4), (List{0}));
  EXPECT_EQ(ReadNumberList("1,2,3,4", 4), (List{1, 2, 3, 4}));
  EXPECT_EQ(ReadNumberList("1,2,3,4,5,6", 4), (List{1, 2, 3, 4})) << "at most the limit";
  EXPECT_EQ(ReadNumberList(" 1 , 0x2,", 4), (List{1, 2, 0}));
}

TEST(WideText, FieldsAreCutToFitAndAlwaysTerminated) {
  char16_t field[4];
  // Filled with x so that places left unwritten would show.
  std::fill(std::begin(field), std::end(field), u'x');
  CopyToField(field, u"ab");
  EXPECT_EQ(std::u16string(field, 4), std::u16string(u"ab\0\0", 4));
  CopyToField(field, u"abcdef");
  EXPECT_EQ(std::u16string(field, 4), std::u16string(u"abc\0", 4));
  EXPECT_EQ(FieldText(field), u"abc");
  // A pair is never split by the cut.
  CopyToField(field, u"ab\U0001F600");
  // The last character needs two units, but only one is left before the terminator, so it is
  // dropped whole.
  EXPECT_EQ(FieldText(field), u"ab");

  // The literal is split after \xB0 because the C would otherwise be read as another hexadecimal
  // digit.
  EXPECT_EQ(Utf16FromUtf8("\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x98\x80"), u"°C € \U0001F600");
  // Malformed bytes, overlong forms and encoded surrogates each give one replacement.
  EXPECT_EQ(Utf16FromUtf8("a\xFF" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE2\x82"), u"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFDd\uFFFD\uFFFD");
}
