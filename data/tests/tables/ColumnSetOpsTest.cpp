// Rows, measured changes, renaming and statistics of a table's column set.
#include <gtest/gtest.h>

#include <cmath>

#include "data/tests/tables/TableFixture.h"

namespace {

class ColumnSetOpsTest : public TableFixture {
protected:
  static std::vector<double> Values(TColumnCollection& cols, int32_t p, int32_t rows) {
    std::vector<double> out;
    for (int32_t r = 1; r <= rows; ++r) {
      const TCell c = Cell(cols, p, r);
      out.push_back(c.Status == ValueStatus::Valid ? c.Value : -1);
    }
    return out;
  }
};

TEST_F(ColumnSetOpsTest, RenamingAvoidsClashesAndRewritesFormulas) {
  TColumnCollection cols(10, 5, -1);
  const int32_t v = AddValueList(cols, "v", {1});
  Add(cols, Column("Speed", Source(ChanKind::ValueList)));
  Add(cols, Column("Speed1", Source(ChanKind::ValueList)));
  Add(cols, Column("Height", Source(ChanKind::Manual)));
  const int32_t twice = AddFormula(cols, "twice", "v*2 + [v] - sum(v)");
  TColumnType& vc = *cols.Column(v - 1);

  cols.RenameColumn(&vc, "Height");
  EXPECT_EQ(vc.Name, "Height");  // a manual-input column does not clash
  EXPECT_EQ(cols.Column(twice - 1)->Source->Name, "Height*2 + Height - sum(Height)");
  cols.RenameColumn(&vc, "Speed");
  EXPECT_EQ(vc.Name, "Speed2");
  cols.RenameColumn(&vc, "v (m/s)");
  EXPECT_EQ(vc.Name, "v (m/s)");
  EXPECT_EQ(cols.Column(twice - 1)->Source->Name, "[v (m/s)]*2 + [v (m/s)] - sum([v (m/s)])");

  // Its own formula is not rewritten; an unchanged name rewrites nothing.
  TColumnType& tw = *cols.Column(twice - 1);
  tw.Source->Name = "twice+1";
  cols.RenameColumn(&tw, "again");
  EXPECT_EQ(tw.Source->Name, "twice+1");
  tw.Source->Name = "[v (m/s)]  *2";
  cols.RenameColumn(&vc, "v (m/s)");
  EXPECT_EQ(tw.Source->Name, "[v (m/s)]  *2");
  cols.RenameColumn(&vc, "V (m/s)");
  EXPECT_EQ(tw.Source->Name, "[V (m/s)]  *2");
  // The byte code addresses columns by index and still computes.
  EXPECT_EQ(ValueOf(cols, twice, 1), 2.0);
}

TEST_F(ColumnSetOpsTest, AColumnNamedLikeAKeywordKeepsTheKeywordInFormulas) {
  TColumnCollection cols(10, 5, -1);
  AddValueList(cols, "x", {1});
  const int32_t sum = AddValueList(cols, "sum", {2});
  const int32_t f = AddFormula(cols, "f", "sum(x)+C2");
  cols.RenameColumn(cols.Column(sum - 1), "total");
  EXPECT_EQ(cols.Column(f - 1)->Source->Name, "sum(x)+C2");
}

// A column written after the word of a difference or a running sum is renamed in that form
// too; the text must still name the column when it is checked again (the file is read so).
TEST_F(ColumnSetOpsTest, RenamingRewritesTheFormsWrittenAfterAWord) {
  TColumnCollection cols(10, 5, 3);
  const int32_t v = AddValueList(cols, "v", {1, 4, 9});
  AddValueList(cols, "dw", {5, 5, 5});  // "dw" names this column, not the difference of w
  const int32_t f = AddFormula(cols, "f", "deltav + SUMv + dv*0 + [deltav] + dw");
  const std::vector<double> before = Values(cols, f, 3);
  cols.RenameColumn(cols.Column(v - 1), "u");
  EXPECT_EQ(cols.Column(f - 1)->Source->Name, "deltau + SUMu + du*0 + deltau + dw");
  cols.RenameColumn(cols.Column(v - 1), "v (m)");
  TColumnType& fc = *cols.Column(f - 1);
  EXPECT_EQ(fc.Source->Name, "[deltav (m)] + [SUMv (m)] + [dv (m)]*0 + [deltav (m)] + dw");
  const std::string code = fc.FormulaCode;
  ASSERT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_EQ(fc.FormulaCode, code);
  EXPECT_EQ(Values(cols, f, 3), before);
}

// A new name the formula language would read otherwise (a word of the table side, a function,
// a column number, a form of an earlier column, a name that takes over another column's form)
// is written so that every formula keeps reading the same columns: same code, same values.
TEST_F(ColumnSetOpsTest, RenamingToAWordOfTheLanguageKeepsWhatFormulasCompute) {
  // "@" stands for the renamed column's name.
  const std::vector<std::string> formulas = {"@*2", "derivative(@)+d@", "C1+@", "sin(@)+dw", "delta@*3"};
  auto text = [](std::string formula, const std::string& name) {
    for (size_t at; (at = formula.find('@')) != std::string::npos;) formula.replace(at, 1, name);
    return formula;
  };
  struct TCase {
    const char* Name;
    std::vector<std::string> Texts;  // the formulas after the rename
  };
  const std::vector<TCase> cases = {
      {"row", {"[row]*2", "derivative([row])+drow", "C1+[row]", "sin([row])+dw", "deltarow*3"}},
      {"sin", {"[sin]*2", "derivative([sin])+dsin", "C1+[sin]", "sin([sin])+dw", "deltasin*3"}},
      {"C1", {"C1*2", "derivative(C1)+dC1", "t+C1", "sin(C1)+dw", "deltaC1*3"}},
      {"dt", {"[dt]*2", "derivative([dt])+ddt", "C1+[dt]", "sin([dt])+dw", "deltadt*3"}},
      {"w", {"w*2", "derivative(w)+dw", "C1+w", "sin(w)+[dw]", "deltaw*3"}},
      {"derivative", {"[derivative]*2", "derivative([derivative])+dderivative", "C1+[derivative]",
                      "sin([derivative])+dw", "deltaderivative*3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TColumnCollection cols(10, 5, 6);
    AddValueList(cols, "t", {1, 2, 3, 4, 5, 6}, AxisX);
    const int32_t s = AddValueList(cols, "s", {1, 4, 9, 16, 25, 36});
    AddValueList(cols, "dw", {7, 7, 7, 7, 7, 7});
    std::vector<int32_t> positions;
    for (const std::string& f : formulas)
      positions.push_back(AddFormula(cols, "f" + std::to_string(positions.size()), text(f, "s")));
    auto cells = [&] {
      std::vector<TCell> out;
      for (int32_t p : positions)
        for (int32_t r = 1; r <= 6; ++r) out.push_back(Cell(cols, p, r));
      return out;
    };
    auto expectSame = [](const std::vector<TCell>& a, const std::vector<TCell>& b) {
      ASSERT_EQ(a.size(), b.size());
      for (size_t k = 0; k < a.size(); ++k)
        EXPECT_TRUE(a[k].Status == b[k].Status && a[k].Value == b[k].Value) << "cell " << k;
    };
    const std::vector<TCell> before = cells();
    std::vector<std::string> codes;
    for (int32_t p : positions) codes.push_back(cols.Column(p - 1)->FormulaCode);

    cols.RenameColumn(cols.Column(s - 1), c.Name);
    for (size_t k = 0; k < positions.size(); ++k) EXPECT_EQ(cols.Column(positions[k] - 1)->Source->Name, c.Texts[k]);
    // Checked again, as when the file is read: the same code and the same values.
    auto expectSameComputation = [&](const char* step) {
      SCOPED_TRACE(step);
      ASSERT_EQ(cols.FindBadFormula(true), -1);
      for (size_t k = 0; k < positions.size(); ++k)
        EXPECT_EQ(cols.Column(positions[k] - 1)->FormulaCode, codes[k]) << k;
      expectSame(cells(), before);
    };
    expectSameComputation("renamed");

    // Renamed once more, nothing of the name in between is left behind (the formulas naming
    // other columns too keep the form the first rename gave those).
    cols.RenameColumn(cols.Column(s - 1), "u");
    for (size_t k : {0, 1, 4}) EXPECT_EQ(cols.Column(positions[k] - 1)->Source->Name, text(formulas[k], "u"));
    expectSameComputation("renamed again");

    // And after a change of language and back.
    cols.RenameColumn(cols.Column(s - 1), c.Name);
    cols.TranslateTexts(CurrentKeywordTexts(), Second.get(), true, nullptr);
    cols.TranslateTexts(Second.get(), CurrentKeywordTexts(), true, nullptr);
    expectSameComputation("translated");
  }
}

TEST_F(ColumnSetOpsTest, DeletedRowsLeaveUndoRecords) {
  TColumnCollection cols(10, 5, 5);
  AddMeasured(cols, "t", 0, AxisX);
  const int32_t list = AddValueList(cols, "l", {1, 2, 3, 4, 5});
  const int32_t f = AddFormula(cols, "f", "l*10");
  ReadAll(cols);
  cols.DeleteRows(3, 2);
  ASSERT_EQ(cols.UndoRows.size(), 2u);
  EXPECT_EQ(cols.UndoRows[0].Row, 3);
  EXPECT_EQ(cols.UndoRows[1].Row, 4);
  EXPECT_EQ(cols.UndoRows[0].Slots[list - 1].Value, 3.0);
  EXPECT_EQ(cols.UndoRows[1].Slots[list - 1].Value, 4.0);
  EXPECT_EQ(cols.UndoRows[1].Slots[list - 1].Status, ValueStatus::Valid);
  EXPECT_EQ(cols.UndoRows[0].Slots[0].Status, 0);  // not a value list: zero
  EXPECT_EQ(cols.RowCount(), 5);
  EXPECT_EQ(Values(cols, list, 5), (std::vector<double>{1, 2, 5, -1, -1}));
  EXPECT_EQ(Values(cols, f, 5), (std::vector<double>{10, 20, 50, -1, -1}));

  cols.InsertRows(2, 1);
  EXPECT_EQ(Values(cols, list, 5), (std::vector<double>{1, -1, 2, 5, -1}));
  EXPECT_EQ(Values(cols, f, 4), (std::vector<double>{10, -1, 20, 50}));
  EXPECT_EQ(cols.RowCount(), 5);

  // Deleting a row of 1..5 pulls the rest up and leaves an empty last row.
  TColumnCollection own(10, 5, 5);
  const int32_t p = AddValueList(own, "p", {1, 2, 3, 4, 5});
  own.DeleteRows(2, 1);
  EXPECT_EQ(Values(own, p, 5), (std::vector<double>{1, 3, 4, 5, -1}));
  EXPECT_EQ(own.RowCount(), 5);
}

TEST_F(ColumnSetOpsTest, RowsOfATableThatFollowsTheMeasurement) {
  TColumnCollection cols(10, 5, -1);
  AddMeasured(cols, "t", 0, AxisX);
  const int32_t seq = AddFormula(cols, "s", "sequence(0;1)");
  cols.UpdateRowCount(10);
  EXPECT_EQ(cols.RowCount(), 10);
  ReadAll(cols);
  EXPECT_FALSE(cols.UpdateRowCount(10));
  EXPECT_EQ(cols.Column(seq - 1)->Values->Count, 0);  // still thrown away
  EXPECT_TRUE(cols.UpdateRowCount(11));

  cols.UpdateRowCount(10);
  cols.DeleteRows(8, 5);
  EXPECT_EQ(cols.CurrentRows, 7);
  cols.DeleteRows(20, 5);  // past the end: nothing
  EXPECT_EQ(cols.CurrentRows, 7);
  cols.DeleteRows(2, 2);
  EXPECT_EQ(cols.CurrentRows, 5);
  cols.InsertRows(1, 3);
  EXPECT_EQ(cols.CurrentRows, 8);
  cols.ResetDerivedColumns(false);
  EXPECT_EQ(cols.CurrentRows, 0);
}

TEST_F(ColumnSetOpsTest, ChangedMeasurementsAndShownChannels) {
  const int32_t channel = AddSensorChannel(1);
  for (int i = 1; i <= 5; ++i) AddPoint(i, {i * 1.0});
  TColumnCollection cols(10, 5, -1);
  AddMeasured(cols, "t", 0, AxisX);
  const int32_t s = AddMeasured(cols, "s", 1);
  const int32_t f = AddFormula(cols, "f", "s+1");
  const int32_t list = AddValueList(cols, "l", {7, 7, 7, 7, 7});
  cols.UpdateRowCount(5);
  ReadAll(cols);

  CurrentMeasurement()->Channel(channel)->SetValue(3, 0, 30.0);
  cols.ChannelChanged(3, channel);
  EXPECT_EQ(Uncomputed(cols, f, 5), (std::vector<int32_t>{3}));
  EXPECT_EQ(ValueOf(cols, f, 3), 31.0);

  bool shown = false;
  EXPECT_TRUE(cols.ShowsChannel(channel, shown));
  EXPECT_TRUE(shown);
  cols.Column(s - 1)->Hidden = true;
  EXPECT_TRUE(cols.ShowsChannel(channel, shown));
  EXPECT_FALSE(shown);
  EXPECT_FALSE(cols.ShowsChannel(9, shown));

  Add(cols, Column("n", Source(ChanKind::NamedChannel, 0, "force")));
  EXPECT_TRUE(cols.HasNamedChannelColumn("force"));
  EXPECT_FALSE(cols.HasNamedChannelColumn("Force"));

  // A new run: computed values go, typed ones stay unless asked.
  cols.ResetDerivedColumns(false);
  EXPECT_EQ(cols.Column(f - 1)->Values->Count, 0);
  EXPECT_EQ(cols.Column(list - 1)->Values->Count, 5);
  cols.ResetDerivedColumns(true);
  EXPECT_EQ(cols.Column(list - 1)->Values->Count, 0);
}

TEST_F(ColumnSetOpsTest, ShownColumnsAndAxes) {
  TColumnCollection cols(10, 5, -1);
  Add(cols, Column("m", Source(ChanKind::Manual), AxisX));
  const int32_t hiddenX = Add(cols, Column("hx", Source(ChanKind::ValueList), AxisX));
  cols.Column(hiddenX - 1)->Hidden = true;
  const int32_t x = Add(cols, Column("x", Source(ChanKind::ValueList), AxisX));
  const int32_t y = Add(cols, Column("y", Source(ChanKind::ValueList), AxisY2));
  Add(cols, Column("z", Source(ChanKind::ValueList), 7));
  EXPECT_EQ(cols.XColumn(), cols.Column(x - 1));
  EXPECT_EQ(cols.FirstYColumn(), cols.Column(y - 1));
  EXPECT_EQ(cols.VisibleColumnCount(), 3);
  EXPECT_EQ(cols.VisibleColumnIndex(0), x - 1);
  EXPECT_EQ(cols.VisibleColumnIndex(2), 4);
  EXPECT_EQ(cols.VisibleColumnIndex(5), 4);  // fewer: the last column
}

class RowSelection : public tselcol {
public:
  void ForEachCell(const std::function<void(int32_t, int32_t)>& callback) const override {
    for (auto [column, row] : Cells) callback(column, row);
  }
  std::vector<std::pair<int32_t, int32_t>> Cells;
};

TEST_F(ColumnSetOpsTest, StatisticsOfAColumn) {
  TColumnCollection cols(10, 5, 4);
  const int32_t p = AddValueList(cols, "v", {1, 2, std::nan(""), 3});
  // The record is packed: its members are read by value (the unary plus).
  TColumnStatistics s;
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, nullptr, s);
  EXPECT_EQ(+s.Count, 3);
  EXPECT_EQ(+s.Mean, 2.0);
  EXPECT_EQ(+s.Sum, 6.0);
  EXPECT_EQ(+s.SumOfSquares, 14.0);
  EXPECT_EQ(+s.Minimum, 1.0);
  EXPECT_EQ(+s.Maximum, 3.0);
  EXPECT_DOUBLE_EQ(+s.StdDevPopulation, std::sqrt(2.0 / 3.0));
  EXPECT_EQ(+s.StdDevSample, 1.0);
  EXPECT_TRUE(cols.Column(p - 1)->StatisticsValid);

  // Kept until the column changes.
  cols.Column(p - 1)->Values->SetValue(1, 0, 100.0);
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, nullptr, s);
  EXPECT_EQ(+s.Maximum, 3.0);
  cols.SetValueAndPropagate(p, 1, 0, 5.0);
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, nullptr, s);
  EXPECT_EQ(+s.Maximum, 5.0);

  // An earlier run has figures of its own; the current run's stay kept.
  auto earlier = std::make_unique<TTableValueColl>(cols.Column(p - 1));
  earlier->SetValue(1, 0, 100.0);
  cols.Column(p - 1)->RunValues.AtInsert(0, static_cast<TObject*>(earlier.release()));
  cols.ColumnStatistics(p, CurrentMeasurement(), 0, nullptr, s);
  EXPECT_EQ(+s.Count, 1);
  EXPECT_EQ(+s.Sum, 100.0);
  EXPECT_TRUE(cols.Column(p - 1)->StatisticsValid);
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, nullptr, s);
  EXPECT_EQ(+s.Sum, 10.0);  // 5 + 2 + 3

  // Over the rows of a selection, each once.
  RowSelection selection;
  selection.Cells = {{1, 2}, {2, 2}, {1, 4}, {1, 3}};
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, &selection, s);
  EXPECT_EQ(+s.Count, 2);
  EXPECT_EQ(+s.Sum, 5.0);
  EXPECT_FALSE(cols.Column(p - 1)->StatisticsValid);
  selection.Cells = {{1, 4}};
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, &selection, s);
  EXPECT_EQ(+s.Count, 1);
  EXPECT_EQ(+s.StdDevPopulation, 0.0);
  EXPECT_EQ(+s.StdDevSample, 0.0);
  selection.Cells.clear();
  cols.ColumnStatistics(p, CurrentMeasurement(), -1, &selection, s);
  EXPECT_EQ(+s.Count, 0);
  EXPECT_EQ(+s.Mean, 0.0);
}

}  // namespace
