// The sketch's editing rules and its conversion into a table's columns.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/tests/tables/TablesFixture.h"
#include "diagram/sketch/model/Sketch.h"
#include "diagram/sketch/model/SketchTable.h"

namespace {

struct TOp {
  bool Hover;
  double X, Y;
};

std::vector<std::pair<double, double>> PointsOf(const TSketchEditor& E) {
  std::vector<std::pair<double, double>> out;
  for (const TSketchPoint& p : E.AllPoints()) out.emplace_back(p.X, p.Y);
  return out;
}

TEST(Sketch, EditingRules) {
  struct Case {
    const char* Name;
    std::vector<TOp> Ops;
    std::vector<std::pair<double, double>> Points;
    bool Pending;
    size_t LastChanged;  // segments drawn or erased by the last edit
  };
  const Case cases[] = {
      {"left to right", {{false, 1, 1}, {false, 2, 4}, {false, 3, 9}}, {{1, 1}, {2, 4}, {3, 9}}, false, 1},
      {"the first point draws nothing", {{false, 1, 1}}, {{1, 1}}, false, 0},
      {"right to left keeps the last point", {{false, 3, 1}, {false, 2, 2}, {false, 1, 3}}, {{1, 3}}, false, 0},
      {"a point left of two removes both segments", {{false, 1, 0}, {false, 2, 0}, {false, 3, 0}, {false, 1.5, 5}},
       {{1, 0}, {1.5, 5}}, false, 3},
      {"the x of an inner point replaces it and what follows", {{false, 1, 0}, {false, 2, 0}, {false, 3, 0}, {false, 2, 7}},
       {{1, 0}, {2, 7}}, false, 3},
      {"the x of the last point adds nothing", {{false, 1, 1}, {false, 2, 2}, {false, 2, 9}}, {{1, 1}, {2, 2}}, false, 0},
      {"hovering over an empty sketch", {{true, 5, 5}}, {}, false, 0},
      {"hovering draws the rubber line", {{false, 1, 1}, {true, 4, 2}}, {{1, 1}}, true, 1},
      {"moving the rubber line erases the old one", {{false, 1, 1}, {true, 4, 2}, {true, 5, 3}}, {{1, 1}}, true, 2},
      {"a tap places the point at the rubber line's end",
       {{false, 1, 1}, {true, 4, 2}, {false, 9, 9}}, {{1, 1}, {4, 2}}, false, 2},
      {"the rubber line never goes left of the last point",
       {{false, 3, 1}, {true, 1, 2}, {false, 0, 0}}, {{3, 1}}, false, 1},
  };
  for (const Case& c : cases) {
    TSketchEditor e;
    size_t changed = 0;
    for (const TOp& op : c.Ops) changed = (op.Hover ? e.Hover(op.X, op.Y) : e.Add(op.X, op.Y)).size();
    EXPECT_EQ(PointsOf(e), c.Points) << c.Name;
    EXPECT_EQ(e.Pending, c.Pending) << c.Name;
    EXPECT_EQ(changed, c.LastChanged) << c.Name;
  }
  // The rubber line runs from the last point to the hover position raised to the last x.
  TSketchEditor e;
  e.Add(3, 1);
  e.Hover(1, 2);
  ASSERT_TRUE(e.RubberLine());
  EXPECT_DOUBLE_EQ(e.RubberLine()->B.X, 3);
  EXPECT_DOUBLE_EQ(e.RubberLine()->B.Y, 2);
  e.Clear();
  EXPECT_FALSE(e.RubberLine());
  EXPECT_EQ(e.Points.PointCount(), 0);
}

TEST(Sketch, StopsAtTheTablesRowLimit) {
  TSketchEditor e;
  for (int32_t i = 0; i <= MaxSketchPoints; ++i) e.Add(i, 0);
  EXPECT_EQ(e.Points.PointCount(), MaxSketchPoints);
  e.Points.RemoveLast();
  EXPECT_EQ(e.Points.PointCount(), MaxSketchPoints - 1);
  tpredict empty;
  empty.RemoveLast();
  EXPECT_EQ(empty.PointCount(), 0);
}

TEST(Sketch, Names) {
  const std::set<std::string> taken{"t", "t (1)", "Table 1"};
  auto free = [&](const std::string& n) { return !taken.count(n); };
  EXPECT_EQ(UniqueColumnName("v", free), "v");
  EXPECT_EQ(UniqueColumnName("t", free), "t (2)");
  EXPECT_EQ(UniqueColumnName("t (1)", free), "t (1) (1)");
  EXPECT_EQ(NewSketchTableName("Table", [&](const std::string& n) { return taken.count(n) > 0; }), "Table 2");
  EXPECT_EQ(NewSketchTableName("Sketch", [](const std::string&) { return false; }), "Sketch 1");
}

class SketchColumnsTest : public TablesFixture {};

TEST_F(SketchColumnsTest, TemplatesAreTheXColumnAndTheFirstLeftAxisColumn) {
  // A right-axis column first, the x column second, the left-axis column third.
  TColumnCollection cols(10, 10, 3);
  Add(cols, Column("w", Source(ChanKind::ValueList), AxisY2, 0, "V"));
  Add(cols, Column("s", Source(ChanKind::ValueList), AxisX, 0, "m"));
  Add(cols, Column("v", Source(ChanKind::ValueList), AxisY1, 0, "m/s"));
  cols.Column(2)->Decimals = 4;
  cols.Column(2)->Maximum = 7;
  TSketchTemplates t = SketchTemplates(cols);
  EXPECT_EQ(t.X.Name, "s");
  EXPECT_EQ(t.X.Unit, "m");
  EXPECT_EQ(t.Y.Name, "v");
  EXPECT_EQ(t.Y.Unit, "m/s");
  EXPECT_EQ(t.Y.Decimals, 4);
  EXPECT_DOUBLE_EQ(t.Y.Maximum, 7);
  // Without such columns the defaults.
  TColumnCollection none(10, 10, 0);
  t = SketchTemplates(none);
  EXPECT_EQ(t.X.Name, "X");
  EXPECT_EQ(t.Y.Name, "Y");
  EXPECT_EQ(t.Y.Decimals, 2);
  EXPECT_DOUBLE_EQ(t.Y.Minimum, 0);
  EXPECT_DOUBLE_EQ(t.Y.Maximum, 100);
  EXPECT_TRUE(t.X.Unit.empty());
}

TEST_F(SketchColumnsTest, TheColumnsHoldOneRowAPointAndNamesFreeInTheActivity) {
  auto other = std::make_unique<TColumnCollection>(10, 10, 2);
  AddValueList(*other, "s", {1, 2}, AxisX);
  AddValueList(*other, "v", {1, 2});
  NewTable("Other", std::move(other));
  tpredict sketch;
  sketch.AddPoint(0.5, 10);
  sketch.AddPoint(1.5, 20);
  sketch.AddPoint(2.5, 15);
  TSketchTemplates t;
  t.X.Name = "s";
  t.Y.Name = "speed";
  TColumnCollection cols(10, 10, 7);
  AddValueList(cols, "old", {1, 2, 3, 4, 5, 6, 7});
  FillSketchColumns(cols, t, sketch, [&](const std::string& Name, TColumnCollection& Set) {
    return Acts.IsColumnNameFree(Name, &Set, nullptr, nullptr, ChanKind::ValueList);
  });
  ASSERT_EQ(cols.Count, 2);
  EXPECT_EQ(cols.FixedRows, 3);
  EXPECT_EQ(cols.RowCount(), 3);
  const TColumnType& x = *cols.Column(0);
  const TColumnType& y = *cols.Column(1);
  EXPECT_EQ(x.Name, "s (1)");  // "s" is another table's
  EXPECT_EQ(y.Name, "speed");
  EXPECT_EQ(x.AxisRole, AxisX);
  EXPECT_EQ(y.AxisRole, AxisY1);
  EXPECT_EQ(x.Number, 1);
  EXPECT_EQ(y.Number, 2);
  EXPECT_EQ(x.Colour, 8);
  EXPECT_EQ(y.Colour, 1);
  EXPECT_EQ(y.SecondColour, 1);
  EXPECT_EQ(x.Kind(), ChanKind::ValueList);
  EXPECT_EQ(x.Source->Name, "s (1)");
  EXPECT_EQ(y.LineKind, 1);
  EXPECT_EQ(y.MarkerKind, 0);
  EXPECT_EQ(y.LineWidth, 1);
  EXPECT_EQ(Cell(cols, 1, 3).Value, 2.5);
  EXPECT_EQ(Cell(cols, 2, 2).Value, 20);
  EXPECT_EQ(Cell(cols, 2, 3).Status, ValueStatus::Valid);
}

}  // namespace
