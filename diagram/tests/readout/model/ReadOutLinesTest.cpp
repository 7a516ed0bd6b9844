// The read-out's lines: their order and captions, the values of a row or two coordinates, earlier
// runs shown only at the same x, lines of columns that went, and the box's text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "diagram/readout/model/ReadOutLines.h"

namespace {

// Columns and their values by run (-1 the current one), rows from 1.
class Source : public TReadOutSource {
public:
  std::vector<TReadOutColumn> Cols;
  std::map<std::pair<int32_t, int32_t>, std::vector<double>> Values;  // (number, run) -> rows
  int32_t Runs = 0;
  std::vector<TReadOutColumn> Columns() override { return Cols; }
  int32_t EarlierRuns() override { return Runs; }
  double Value(int32_t Number, int32_t Row, int32_t Run, uint8_t& Status) override {
    const auto it = Values.find({Number, Run});
    bool known = false;
    for (const auto& c : Cols) known = known || c.Number == Number;
    if (!known || it == Values.end() || Row < 1 || Row > static_cast<int32_t>(it->second.size())) {
      Status = 5;
      return 0;
    }
    const double v = it->second[static_cast<size_t>(Row - 1)];
    Status = std::isnan(v) ? 4 : 0;
    return std::isnan(v) ? 0 : v;
  }
  std::string EarlierRunCaption(int32_t RunNumber, const std::string& Name) override {
    return "Run " + std::to_string(RunNumber) + " " + Name;
  }
};

// y2 "w" first in the list, then x "t", then y1 "F" (colour 0) and y1 "G" (colour 3).
Source Fixture() {
  Source s;
  s.Cols = {{4, "w", 1, false, 1, 2}, {1, "t", 2, false, 2, 5}, {2, "F", 0, false, 0, 0}, {3, "G", 0, false, 3, 3}};
  s.Values[{1, -1}] = {0.5, 1, 1.5};
  s.Values[{2, -1}] = {10, 20, 30};
  s.Values[{3, -1}] = {1, NAN, 3};
  s.Values[{4, -1}] = {7, 8, 9};
  return s;
}

std::vector<std::string> Captions(const std::vector<TShowRec>& L) {
  std::vector<std::string> c;
  for (const TShowRec& r : L) c.push_back(r.Caption);
  return c;
}

TEST(ReadOutLines, OrderCaptionsAndColours) {
  Source s = Fixture();
  s.Runs = 1;
  s.Cols[3].Hidden = true;
  const auto lines = MakeReadOutLines(s);
  EXPECT_EQ(Captions(lines), (std::vector<std::string>{"t", "F", "G", "w", "Run 1 F", "Run 1 G", "Run 1 w"}));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].Colour, 10);  // the x column
  EXPECT_EQ(lines[1].Colour, 10);  // colour code 0
  EXPECT_EQ(lines[2].Colour, 3);
  EXPECT_EQ(lines[4].Colour, 11);
  EXPECT_FALSE(lines[2].Shown);  // hidden column: a line that is not shown, in its place
  EXPECT_TRUE(lines[3].Shown);
  EXPECT_EQ(lines[0].Decimals, 2);
  for (const TShowRec& l : lines) EXPECT_EQ(l.Status, ReadOutNoValue);
}

TEST(ReadOutLines, CaptionsAreCutAt21BytesNeverInsideACharacter) {
  const std::string twoByte = "\xC3\xA4";  // one letter, two bytes
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += twoByte;
  struct Case {
    std::string In;
    std::string Out;
  } cases[] = {
      {"short", "short"},
      {std::string(21, 'a'), std::string(21, 'a')},
      {std::string(30, 'a'), std::string(21, 'a')},
      {thirty, thirty.substr(0, 20)},  // ten letters: the eleventh would need bytes 21 and 22
      {"a" + thirty, "a" + thirty.substr(0, 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(CutCaption(c.In), c.Out) << c.In;
}

TEST(ReadOutLines, RowValuesCoordinatesAndEarlierRuns) {
  Source s = Fixture();
  s.Runs = 2;
  s.Values[{1, 0}] = {0.5, 1, 2};  // run 1 agrees in x at rows 1 and 2
  s.Values[{2, 0}] = {11, 21, 31};
  s.Values[{3, 0}] = {NAN, 2, 3};
  s.Values[{4, 0}] = {1, 2, 3};
  s.Values[{1, 1}] = {0.6, 1.1, 1.6};  // run 2 never agrees
  auto lines = MakeReadOutLines(s);
  ASSERT_EQ(lines.size(), 10u);
  auto shown = [&] {
    std::vector<std::string> c;
    for (const TShowRec& r : lines)
      if (r.Shown) c.push_back(r.Caption);
    return c;
  };
  ShowValuesAt(s, lines, {true, 1, 0, 0});
  EXPECT_EQ(shown(), (std::vector<std::string>{"t", "F", "G", "w", "Run 1 F", "Run 1 w"}));  // run 1's G invalid
  EXPECT_DOUBLE_EQ(lines[1].Value, 10);
  EXPECT_DOUBLE_EQ(lines[4].Value, 11);
  ShowValuesAt(s, lines, {true, 2, 0, 0});
  EXPECT_EQ(lines[2].Status, 4);  // the current run's invalid value stays shown with its status
  EXPECT_TRUE(lines[2].Shown);
  EXPECT_EQ(shown().size(), 7u);
  ShowValuesAt(s, lines, {true, 3, 0, 0});  // x differs in both runs
  EXPECT_EQ(shown(), (std::vector<std::string>{"t", "F", "G", "w"}));
  // Coordinates: the first shown line x, the second y, later ones hidden.
  ShowValuesAt(s, lines, {false, 0, 4.5, -2});
  EXPECT_EQ(shown(), (std::vector<std::string>{"t", "F"}));
  EXPECT_DOUBLE_EQ(lines[0].Value, 4.5);
  EXPECT_DOUBLE_EQ(lines[1].Value, -2);
  // A column that went: its line is hidden and not read.
  s.Cols.erase(s.Cols.begin() + 2);
  ShowValuesAt(s, lines, {true, 1, 0, 0});
  EXPECT_FALSE(lines[1].Shown);
  EXPECT_TRUE(lines[2].Shown);
  std::vector<TShowRec> none;
  ShowValuesAt(s, none, {true, 1, 0, 0});
  EXPECT_TRUE(none.empty());
}

TEST(ReadOutLines, TextMarksColoursAndKeepsTrailingZeros) {
  Source s = Fixture();
  auto lines = MakeReadOutLines(s);
  ShowValuesAt(s, lines, {true, 2, 0, 0});
  lines[3].Status = 5;  // empty: no value text
  const std::string text = ReadOutText(lines, [](uint8_t st) { return "st" + std::to_string(st); });
  EXPECT_EQ(text, "\x01\x0bt: 1.00\r\n\x01\x0b" "F: 20\r\n\x01\x04G: st4\r\n\x01\x03w: ");
  EXPECT_EQ(ReadOutText({}, nullptr), "");
}

}  // namespace
