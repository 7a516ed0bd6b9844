// The column set of a table: numbering, insertion, the default manual columns and the ranges.
#include <gtest/gtest.h>

#include "data/tests/tables/TableFixture.h"

namespace {

class ColumnCollectionTest : public TableFixture {
protected:
  // Lists the numbers in the order of the positions, so a test sees both which numbers were given
  // and where the columns stand.
  static std::vector<int32_t> Numbers(TColumnCollection& cols) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < cols.Count; ++i) out.push_back(cols.Column(i)->Number);
    return out;
  }
  // Asks for the given numbers one by one and hands the same collection back, so that a call can
  // follow directly on the result.
  static TColumnCollection& Numbered(TColumnCollection& cols, std::vector<int32_t> numbers) {
    for (int32_t n : numbers) Add(cols, Column("c" + std::to_string(n), Source(ChanKind::ValueList), AxisY1, 0, "", n));
    return cols;
  }
};

TEST_F(ColumnCollectionTest, FreeNumbers) {
  struct Case {
    std::vector<int32_t> Have;
    int32_t Free;
  };
  // The next number after the highest is free as long as 8 is not in use. Once it is, the highest
  // gap below counts: {1, 2, 8} gives 7 and not 3. A full set gives 0.
  const Case cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{1, 2, 8}, 7}, {{3, 8}, 7}, {{1, 2, 3, 4, 5, 6, 7, 8}, 0}};
  for (const Case& c : cases) {
    TColumnCollection cols(10, 5, -1);
    EXPECT_EQ(Numbered(cols, c.Have).FreeColumnNumber(), c.Free) << ::testing::PrintToString(c.Have);
  }
}

TEST_F(ColumnCollectionTest, InsertionNumbersAndRefuses) {
  TColumnCollection cols(10, 5, -1);
  // Number 0 leaves the choice to the collection. A wanted number is kept if it is free; the
  // second 2 becomes 3.
  Add(cols, Column("a", Source(ChanKind::ValueList), AxisY1, 0, "", 0));
  EXPECT_EQ(Numbers(cols), (std::vector<int32_t>{1}));
  Add(cols, Column("b", Source(ChanKind::ValueList), AxisY1, 0, "", 2));
  Add(cols, Column("c", Source(ChanKind::ValueList), AxisY1, 0, "", 2));
  EXPECT_EQ(Numbers(cols), (std::vector<int32_t>{1, 2, 3}));
  // A number beyond 8 (a damaged file) is treated like a clash.
  Add(cols, Column("d", Source(ChanKind::ValueList), AxisY1, 0, "", 12));
  EXPECT_EQ(Numbers(cols), (std::vector<int32_t>{1, 2, 3, 4}));
  for (int n = 5; n <= 8; ++n) Add(cols, Column("e", Source(ChanKind::ValueList)));
  // InsertColumn returns null when it takes the column. A refused one comes back, so the caller
  // still owns it, and its number is 0 because none of the eight was left.
  auto ninth = cols.InsertColumn(Column("x", Source(ChanKind::ValueList), AxisY1, 0, "", 9));
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(ninth->Number, 0);
  EXPECT_EQ(cols.Count, 8);

  // RemoveColumn counts positions from 0, so 1 takes out the second column, and the ownership
  // passes to the caller.
  std::unique_ptr<TColumnType> out = cols.RemoveColumn(1);
  EXPECT_EQ(out->Name, "b");
  EXPECT_EQ(cols.Count, 7);
}

TEST_F(ColumnCollectionTest, DefaultManualColumnsFillTheGaps) {
  TColumnCollection cols(10, 5, -1);
  Numbered(cols, {1, 3});
  TColumnType* first = cols.Column(0);
  cols.AddDefaultManualColumns();
  EXPECT_EQ(Numbers(cols), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The columns already there keep their objects and only the gaps are filled, so a pointer taken
  // before stays good.
  EXPECT_EQ(cols.Column(0), first);
  EXPECT_EQ(cols.Column(2)->Name, "c3");
  const int32_t colours[] = {1, 3, 4, 5, 6, 7};
  const int32_t at[] = {1, 3, 4, 5, 6, 7};
  for (int i = 0; i < 6; ++i) {
    const TColumnType& c = *cols.Column(at[i]);
    EXPECT_EQ(c.Kind(), ChanKind::Manual);
    // The colour is the column number less one: number 2 at position 1 gets 1, number 8 gets 7.
    EXPECT_EQ(c.Colour, colours[i]);
    EXPECT_EQ(c.SecondColour, colours[i]);
    EXPECT_EQ(c.DefaultFlag, 1);
    EXPECT_EQ(c.AxisRole, AxisY1);
  }
  cols.DeleteManualColumns();
  EXPECT_EQ(Numbers(cols), (std::vector<int32_t>{1, 3}));

  struct Case {
    TMeasurementOptions Options;
    uint8_t LineKind, Marker;
  };
  const Case cases[] = {{{1, 0, 1}, 1, 3}, {{3, 0, 1}, 0, 3}, {{1, 4, 1}, 0, 17}};
  for (const Case& c : cases) {
    // Set before the columns are made, since the line and marker of column 1 depend on these
    // options.
    Activity.Options = c.Options;
    TColumnCollection empty(10, 5, -1);
    empty.AddDefaultManualColumns();
    ASSERT_EQ(empty.Count, 8);
    const TColumnType& one = *empty.Column(0);
    // In an empty table number 1 becomes the x column, and its colour is 8, where number less one
    // would give 0.
    EXPECT_EQ(one.AxisRole, AxisX);
    EXPECT_EQ(one.Colour, 8);
    EXPECT_EQ(one.LineKind, c.LineKind);
    EXPECT_EQ(one.MarkerKind, c.Marker);
    EXPECT_EQ(empty.Column(1)->AxisRole, AxisY1);
  }
}

TEST_F(ColumnCollectionTest, RangesOfTheAxes) {
  TColumnCollection cols(10, 5, -1);
  auto range = [&](const std::string& name, uint8_t role, double lo, double hi) {
    auto c = Column(name, Source(ChanKind::ValueList), role);
    c->Minimum = lo;
    c->Maximum = hi;
    return Add(cols, std::move(c));
  };
  range("y", AxisY1, 5, 5);
  const int32_t x = range("x", AxisX, 0, 5);
  // Add returns a position counted from 1, Column takes one from 0. While hidden, x gives no
  // range, so the axis shows 0..10 and not 0..5.
  cols.Column(x - 1)->Hidden = true;
  cols.UpdateScales();
  EXPECT_TRUE(cols.HasY1Column);
  // A column whose minimum equals its maximum has no extent to draw, so 5..5 comes out as 0..10.
  EXPECT_EQ(cols.Y1Min, 0);
  EXPECT_EQ(cols.Y1Max, 10);
  EXPECT_FALSE(cols.HasXColumn);
  EXPECT_EQ(cols.XMin, 0);
  EXPECT_EQ(cols.XMax, 10);
  EXPECT_FALSE(cols.HasSeveralYColumns());

  cols.Column(x - 1)->Hidden = false;
  range("y2", AxisY2, -3, 4);
  range("y1b", AxisY1, 2, 8);
  auto manual = Column("m", Source(ChanKind::Manual), AxisY1);
  // Far below the others on purpose: Y1Min stays 2, so a manual column does not widen the axis.
  manual->Minimum = -100;
  Add(cols, std::move(manual));
  cols.UpdateScales();
  EXPECT_TRUE(cols.HasXColumn);
  EXPECT_EQ(cols.XIndex, x - 1);
  EXPECT_EQ(cols.XMax, 5);
  EXPECT_EQ(cols.Y1Min, 2);
  EXPECT_EQ(cols.Y1Max, 8);
  EXPECT_EQ(cols.Y2Min, -3);
  EXPECT_TRUE(cols.HasSeveralYColumns());

  // A background series without time scaling widens the x range by its shift.
  cols.HasOld = true;
  cols.oldXmin = 0;
  cols.OldXmax = 10;
  cols.OldShift = 2;
  cols.Oldkoefx = -1;
  cols.Oldkoefy = -1;
  cols.oldYmin = -1;
  cols.OldYmax = 20;
  cols.Oldaxis = 1;
  cols.UpdateScales();
  EXPECT_EQ(cols.XMin, 0);
  // The end 10 plus the shift 2 gives 12. Oldaxis 1 puts the series on the second y axis, so 20
  // raises Y2Max while Y1Max keeps its 8.
  EXPECT_EQ(cols.XMax, 12);
  EXPECT_EQ(cols.Y2Min, -3);
  EXPECT_EQ(cols.Y2Max, 20);
  EXPECT_EQ(cols.Y1Max, 8);

  // Recorded in seconds against an x column in milliseconds.
  cols.Column(x - 1)->UnitText = TimeUnitText(2);
  cols.Oldkoefx = 1;
  cols.UpdateScales();
  EXPECT_EQ(cols.OldXScale, 1000);
  // (10 + 2) * 1000: the shift is scaled along with the series; adding it afterwards would give
  // 10002.
  EXPECT_EQ(cols.XMax, 12000);
}

}  // namespace
