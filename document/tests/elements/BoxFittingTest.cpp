// Fitting the read-outs' text boxes: the value mask, the neighbours of a box, the fits of
// growing, shrinking and pushing boxes, measuring with the element's fonts, and a property run
// over random layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "document/elements/BoxFitting.h"
#include "document/tests/elements/ElementsFixture.h"
#include "foundation/conversion/NumberText.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr TPartsShown AllShown{true, true, true};
// Single-precision steps leave this much.
constexpr double Near = 1e-6;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every part's sample measures as given.
TSampleWidth Samples(double value, double quantity = 0, double unit = 0) {
  return [=](int part) { return part == 0 ? value : part == 1 ? quantity : unit; };
}

std::vector<uint8_t> PartsOf(const std::vector<TNeighbour>& list) {
  std::vector<uint8_t> parts;
  for (const TNeighbour& n : list) parts.push_back(n.Part);
  return parts;
}

TEST(ValueMasks, DigitsDecimalsSignAndScientific) {
  const struct {
    bool sign;
    int32_t digits, decimals;
    bool scientific;
    std::string mask;
  } cases[] = {
      {true, 4, 1, false, "-000.0"},
      {false, 2, 2, false, "0.00"},
      {true, 3, 3, true, "-0.000E+00"},
      {false, 5, 0, true, "0E+00"},
      {false, 1, 3, false, "0.000"},  // at least one digit before the separator
      {false, 3, 0, false, "000"},
      {false, 2, -1, false, "000"},
      // Counts from a file are kept to 64 digits and 64 decimals.
      {false, 2000000000, 2, false, std::string(62, '0') + ".00"},
      {false, 70, 2000000000, false, "0." + std::string(64, '0')},
      {true, 4, 2000000000, true, "-0." + std::string(64, '0') + "E+00"},
      {false, 70, -2147483647 - 1, false, std::string(64, '0')},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueMask(c.sign, c.digits, c.decimals, c.scientific), c.mask) << c.mask;
  const char previous = SetDecimalSeparator(',');
  EXPECT_EQ(ValueMask(true, 4, 1, false), "-000,0");
  SetDecimalSeparator(previous);
}

TEST(Neighbours, DirectNeighboursAndHiddenParts) {
  // Quantity, unit and value in a row, in that order.
  const TBoxRects row = {TBoxRect{0.6, 0.1, 0.3, 0.5, -1, 1}, TBoxRect{0.0, 0.2, 0.2, 0.5, -1, 1},
                         TBoxRect{0.3, 0.0, 0.2, 0.5, -1, 1}};
  TNeighbourLists lists;
  BuildNeighbourLists(row, AllShown, lists);
  EXPECT_EQ(PartsOf(lists.Left[0]), (std::vector<uint8_t>{2}));  // the quantity is behind the unit
  EXPECT_NEAR(lists.Left[0][0].Gap, 0.1, 1e-12);
  EXPECT_EQ(PartsOf(lists.Right[1]), (std::vector<uint8_t>{2}));
  EXPECT_EQ(PartsOf(lists.Left[2]), (std::vector<uint8_t>{1}));
  EXPECT_EQ(PartsOf(lists.Right[2]), (std::vector<uint8_t>{0}));
  EXPECT_TRUE(lists.Left[1].empty());
  EXPECT_TRUE(lists.Right[0].empty());

  // A hidden quantity is still the value's neighbour, but not the unit's.
  BuildNeighbourLists(row, {true, false, true}, lists);
  EXPECT_EQ(PartsOf(lists.Left[0]), (std::vector<uint8_t>{2, 1}));
  EXPECT_TRUE(lists.Left[2].empty());
  EXPECT_EQ(PartsOf(lists.Right[1]), (std::vector<uint8_t>{0}));
  // A hidden unit still counts as a neighbour.
  BuildNeighbourLists(row, {true, true, false}, lists);
  EXPECT_EQ(PartsOf(lists.Left[0]), (std::vector<uint8_t>{2}));
  EXPECT_EQ(PartsOf(lists.Left[2]), (std::vector<uint8_t>{1}));

  // Boxes above each other, overlapping ones and one that is not finite are no neighbours.
  const TBoxRects apart = {TBoxRect{0.1, 0.0, 0.3, 0.4, -1, 1}, TBoxRect{0.5, 0.4, 0.3, 0.4, -1, 1},
                           TBoxRect{0.2, 0.1, 0.3, 0.2, -1, 1}};
  BuildNeighbourLists(apart, AllShown, lists);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lists.Left[i].empty() && lists.Right[i].empty()) << i;
  const TBoxRects broken = {TBoxRect{0.1, 0.0, 0.3, 0.4, -1, 1}, TBoxRect{NaN, 0.0, 0.3, 0.4, -1, 1}, TBoxRect{}};
  BuildNeighbourLists(broken, AllShown, lists);
  EXPECT_TRUE(lists.Right[0].empty() && lists.Left[0].empty());
}

TEST(BoxFits, AFloatingBoxGrowsOnBothSides) {
  TBoxRects boxes = {TBoxRect{0.35, 0.3, 0.3, 0.4, 0.5, 0.6}, TBoxRect{}, TBoxRect{}};
  TNeighbourLists lists;
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Value), Samples(0.8));
  EXPECT_NEAR(boxes[0].left, 0.30, Near);
  EXPECT_NEAR(boxes[0].width, 0.40, Near);
  EXPECT_NEAR(boxes[0].widthToHeight, 0.8, Near);
  EXPECT_EQ(boxes[0].top, 0.3);
  EXPECT_EQ(boxes[0].height, 0.4);
  EXPECT_EQ(boxes[0].CenterX, 0.5);
}

TEST(BoxFits, TargetsWithinTheToleranceAndTheirLimits) {
  const TBoxRect floating{0.35, 0.3, 0.3, 0.4, -1, 0.6};
  TNeighbourLists lists;
  TBoxRects boxes = {floating, TBoxRect{}, TBoxRect{}};
  FitBoxLayout(boxes, AllShown, lists, 7, Samples(0.603));  // 0.3015: within 0.002
  EXPECT_EQ(boxes[0], floating);

  FitBoxLayout(boxes, AllShown, lists, 7, Samples(5));  // 2.5: at most the whole width
  EXPECT_NEAR(boxes[0].left, 0.0, Near);
  EXPECT_NEAR(boxes[0].width, 1.0, Near);
  EXPECT_NEAR(boxes[0].widthToHeight, 2.0, Near);

  boxes = {floating, TBoxRect{}, TBoxRect{}};
  FitBoxLayout(boxes, AllShown, lists, 7, Samples(0.001));  // 0.0005: at least 0.002
  EXPECT_NEAR(boxes[0].width, 0.002, Near);
  EXPECT_NEAR(boxes[0].left, 0.35 + 0.149, Near);

  // Not asked for, not shown, or without a width for its text: left alone.
  const TBoxRect unit{0.1, 0.6, 0.2, 0.2, -1, 0.4};
  boxes = {floating, unit, unit};
  boxes[2].widthToHeight = 0;
  FitBoxLayout(boxes, {true, false, true}, lists, 6, Samples(3, 3, 3));
  EXPECT_EQ(boxes[1], unit);
  EXPECT_EQ(boxes[2].width, unit.width);
  FitBoxLayout(boxes, AllShown, lists, 1, Samples(NaN));  // a sample that cannot be measured
  EXPECT_EQ(boxes[0], floating);
}

TEST(BoxFits, AGrowingBoxPushesItsNeighbourAsFarAsItHasRoom) {
  // The unit box touches the right border and the value box, which has 0.04 on its left.
  TBoxRects boxes = {TBoxRect{0.04, 0.2, 0.66, 0.5, -1, 1.32}, TBoxRect{}, TBoxRect{0.7, 0.2, 0.3, 0.5, -1, 0.6}};
  TNeighbourLists lists;
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Unit), Samples(0, 0, 0.8));  // wants 0.4
  EXPECT_NEAR(boxes[0].left, 0.0, Near);
  EXPECT_NEAR(boxes[0].width, 0.66, Near);
  EXPECT_NEAR(boxes[2].left, 0.66, Near);
  EXPECT_NEAR(boxes[2].width, 0.34, Near);
  EXPECT_NEAR(boxes[2].widthToHeight, 0.6 * 0.34 / 0.3, Near);

  // More room than needed on both sides, though not beside the box: each side gives in
  // proportion to its room (0.2 beyond the value box, 0.1 to the border).
  boxes = {TBoxRect{0.2, 0.2, 0.4, 0.5, -1, 1}, TBoxRect{}, TBoxRect{0.6, 0.2, 0.3, 0.5, -1, 0.6}};
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Unit), Samples(0, 0, 1.0));  // wants 0.5
  EXPECT_NEAR(boxes[2].width, 0.5, Near);
  EXPECT_NEAR(boxes[2].left, 0.6 - 0.2 * 2 / 3, Near);
  EXPECT_NEAR(boxes[0].left, 0.2 - 0.2 * 2 / 3, Near);
  EXPECT_NEAR(boxes[0].left + boxes[0].width, boxes[2].left, Near);
}

TEST(BoxFits, AShrinkingBoxBetweenTwoStaysCentred) {
  // Quantity, value and unit touching in a row.
  TBoxRects boxes = {TBoxRect{0.4, 0.3, 0.3, 0.4, -1, 0.9}, TBoxRect{0.1, 0.3, 0.3, 0.4, -1, 0.9},
                     TBoxRect{0.7, 0.3, 0.2, 0.4, -1, 0.6}};
  TNeighbourLists lists;
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Value), Samples(0.6));  // 0.2
  EXPECT_NEAR(boxes[0].width, 0.2, Near);
  EXPECT_NEAR(boxes[0].left, 0.45, Near);
  EXPECT_NEAR(boxes[1].left, 0.15, Near);
  EXPECT_NEAR(boxes[2].left, 0.65, Near);
  EXPECT_EQ(boxes[1].width, 0.3);
  EXPECT_EQ(boxes[2].width, 0.2);

  // Touching one side only: it stays attached there.
  boxes = {TBoxRect{0.4, 0.3, 0.3, 0.4, -1, 0.9}, TBoxRect{0.1, 0.3, 0.3, 0.4, -1, 0.9}, TBoxRect{}};
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Value), Samples(0.6));
  EXPECT_NEAR(boxes[0].left, 0.4, Near);
  boxes = {TBoxRect{0.5, 0.3, 0.5, 0.4, -1, 1.5}, TBoxRect{}, TBoxRect{}};
  FitBoxLayout(boxes, AllShown, lists, PartBit(BoxPart::Value), Samples(0.9));  // 0.3, at the border
  EXPECT_NEAR(boxes[0].left, 0.7, Near);
}

TEST(BoxFits, NumbersThatAreNotFiniteAreNeverStored) {
  TNeighbourLists lists;
  TBoxRects boxes = {TBoxRect{0.35, 0.3, 0.3, Inf, -1, 0.6}, TBoxRect{}, TBoxRect{}};
  const TBoxRects before = boxes;
  FitBoxLayout(boxes, AllShown, lists, 7, Samples(0.8));
  EXPECT_EQ(std::memcmp(&boxes, &before, sizeof boxes), 0);
  // Numbers at the limits of a double overflow on the way: the fit is not taken.
  boxes = {TBoxRect{1.7e308, 0.3, 1.7e308, 0.4, -1, 1e-300}, TBoxRect{}, TBoxRect{}};
  const TBoxRects huge = boxes;
  FitBoxLayout(boxes, AllShown, lists, 7, Samples(1e300));
  EXPECT_EQ(std::memcmp(&boxes, &huge, sizeof boxes), 0);
}

TEST(BoxFits, PropertiesOverRandomLayouts) {
  std::mt19937 rng(20250325);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double specials[] = {NaN, Inf, -Inf, 1e308, -1e308, 0.0, 1e-300, 0.002, 1.0};
  auto number = [&](double low, double high) {
    if (unit(rng) < 0.03) return specials[rng() % std::size(specials)];
    return low + (high - low) * unit(rng);
  };
  auto finite = [](const TBoxRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.width) && std::isfinite(r.height) &&
           std::isfinite(r.CenterX) && std::isfinite(r.widthToHeight);
  };
  for (int run = 0; run < 20000; ++run) {
    TBoxRects boxes;
    for (TBoxRect& r : boxes) {
      if (unit(rng) < 0.2) continue;  // empty
      // Rows of boxes on one height are the interesting case.
      const bool row = unit(rng) < 0.7;
      r = {number(-0.1, 1.0), row ? 0.3 : number(0, 1), number(0, 0.8), row ? 0.4 : number(0, 0.6),
           number(-1, 1), number(0, 2)};
    }
    const TPartsShown shown{true, unit(rng) < 0.8, unit(rng) < 0.8};
    const TBoxParts parts = static_cast<TBoxParts>(rng() % 8);
    const std::array<double, 3> samples{number(0, 3), number(0, 3), number(0, 3)};
    const TBoxRects before = boxes;
    TNeighbourLists lists;
    FitBoxLayout(boxes, shown, lists, parts, [&](int part) { return samples[part]; });
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "run " << run << " part " << i);
      const TBoxRect &a = before[i], &b = boxes[i];
      if (finite(a)) {
        ASSERT_TRUE(finite(b));
      }
      ASSERT_TRUE(SameBits(a.top, b.top) && SameBits(a.height, b.height) && SameBits(a.CenterX, b.CenterX));
      if (!(parts & PartBit(i))) {
        ASSERT_TRUE(SameBits(a.width, b.width) && SameBits(a.widthToHeight, b.widthToHeight));
      }
      if (parts == 0) {
        ASSERT_TRUE(SameBits(a.left, b.left));
      }
    }
  }
}

using ElementBoxes = ElementsFixture;

TEST_F(ElementBoxes, FitBoxesMeasuresTheSampleTextsWithThePartsFont) {
  std::unique_ptr<TValueElement> v = TValueElement::Create("Value");  // "-00.00" and "##"
  v->Boxes[BoxPart::Value] = {0.2, 0.3, 0.6, 0.4, -1, 1.0};
  v->Boxes[BoxPart::Quantity] = {0.1, 0.75, 0.2, 0.2, -1, 0.2};
  v->Quantity = "Mass";
  v->Fonts[BoxPart::Value]->Style = TFontObject::fsBold;
  Fonts.Heights.clear();
  v->FitBoxes(PartBit(BoxPart::Value) | PartBit(BoxPart::Quantity));
  // 6 characters half a height wide at 0.4: 1.2 heights, for which 0.6 was set at 1.0.
  EXPECT_NEAR(v->Boxes[BoxPart::Value].width, 0.72, Near);
  EXPECT_NEAR(v->Boxes[BoxPart::Value].left, 0.14, Near);
  EXPECT_NEAR(v->Boxes[BoxPart::Value].widthToHeight, 1.2, Near);
  EXPECT_NEAR(v->Boxes[BoxPart::Quantity].width, 0.4, Near);  // 4 characters at 0.2
  EXPECT_EQ(v->Fonts[BoxPart::Value]->Height, 400);
  EXPECT_EQ(v->Fonts[BoxPart::Quantity]->Height, 200);
  EXPECT_EQ(Fonts.Heights, (std::vector<int32_t>{400, 200}));

  // After ResetBoxes nothing is fitted.
  v->ResetBoxes();
  v->FitBoxes(7);
  for (const TBoxRect& r : v->Boxes) EXPECT_EQ(r, TBoxRect{});
  EXPECT_EQ(Fonts.Heights.size(), 2u);
}

TEST_F(ElementBoxes, TextWidths) {
  TFontObject font;
  EXPECT_EQ(TextWidthFor(font, 0.5, {"ab", "abcd", "a"}), 1.0);
  EXPECT_EQ(font.Height, 500);
  Fonts.DigitWidth = 600;
  EXPECT_EQ(TextWidthFor(font, 0.0125, {"00"}), 0.015);  // 12.5 rounds to 13 pixels
  EXPECT_EQ(font.Height, 13);
  EXPECT_EQ(TextWidthFor(font, 0.5, {}), 0.0);
  // Heights from a file: not finite measures nothing, huge ones saturate.
  EXPECT_EQ(TextWidthFor(font, NaN, {"a"}), 0.0);
  EXPECT_EQ(TextWidthFor(font, Inf, {"a"}), 0.0);
  TextWidthFor(font, 1e300, {"a"});
  EXPECT_EQ(font.Height, 2147483647);
  TextWidthFor(font, -1e300, {"a"});
  EXPECT_EQ(font.Height, -2147483647);

  const auto ours = platform::GdiServices();
  platform::InstallGdiServices({});
  EXPECT_EQ(TextWidthFor(font, 0.5, {"abc"}), 0.0);
  platform::InstallGdiServices(*ours);
}

}  // namespace
