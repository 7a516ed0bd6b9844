// Cells of every column kind, the kept formula values and what a change throws away.
#include <gtest/gtest.h>

#include "data/tests/tables/TableFixture.h"

namespace {

class ColumnValuesTest : public TableFixture {};

TEST_F(ColumnValuesTest, CellsOutsideTheTableAreEmpty) {
  TColumnCollection cols(10, 5, 3);
  AddValueList(cols, "a", {1, 2, 3});
  for (auto [position, row] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{1, 0}}) {
    const TCell c = Cell(cols, position, row);
    EXPECT_EQ(c.Status, ValueStatus::EmptyRow);
    EXPECT_EQ(c.Value, 0.0);
  }
  EXPECT_EQ(Cell(cols, 1, 4).Status, ValueStatus::EmptyRow);  // beyond the typed values
}

TEST_F(ColumnValuesTest, EveryKindAnswersItsStatus) {
  TColumnCollection cols(10, 5, 11);
  auto sequence = Column("seq", Source(ChanKind::Sequence));
  sequence->Minimum = 0;
  sequence->Maximum = 10;
  const int32_t seq = Add(cols, std::move(sequence));
  const int32_t row = Add(cols, Column("row", Source(ChanKind::RowNumber)));
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(ValueOf(cols, seq, r), r - 1.0);
  EXPECT_EQ(ValueOf(cols, row, 40), 40.0);  // beyond the rows too
  cols.FixedRows = 1;
  EXPECT_EQ(ValueOf(cols, seq, 1), 0.0);

  // Columns without values of their own always say so.
  for (uint8_t kind : {ChanKind::Manual, ChanKind::DigitalInputs, ChanKind::DigitalOutputs, ChanKind::NoSource}) {
    const int32_t p = Add(cols, Column("k", Source(kind)));
    const TCell c = Cell(cols, p, 1);
    EXPECT_EQ(c.Status, ValueStatus::EmptyRow) << int(kind);
    EXPECT_EQ(c.Value, 0.0);
    cols.DeleteColumn(p - 1);
  }
}

TEST_F(ColumnValuesTest, MeasuredTimesAreShownInTheColumnsUnit) {
  const int32_t sensor = AddSensorChannel(1);
  ASSERT_EQ(sensor, 2);
  AddPoint(2500, {7});
  AddPoint(0.5, {std::nan("")});
  TColumnCollection cols(10, 5, -1);
  const int32_t seconds = AddMeasured(cols, "t", 0, AxisX, 3);
  const int32_t plain = AddMeasured(cols, "s", 1);
  const int32_t missing = AddMeasured(cols, "gone", 5);
  cols.UpdateRowCount(2);

  Activity.Options.TimeUnit = 0;  // milliseconds
  EXPECT_EQ(ValueOf(cols, seconds, 1), 2.5);
  Activity.Options.TimeUnit = 2;  // minutes
  EXPECT_EQ(ValueOf(cols, seconds, 2), 30.0);
  EXPECT_EQ(ValueOf(cols, plain, 1), 7.0);
  EXPECT_EQ(Cell(cols, plain, 2).Status, ValueStatus::Invalid);  // a measured NaN
  EXPECT_EQ(Cell(cols, plain, 3).Status, ValueStatus::EmptyRow);
  EXPECT_EQ(Cell(cols, missing, 1).Status, ValueStatus::Invalid);

  uint8_t status = 0;
  // Another time base: the table of factors, not the activity's unit.
  EXPECT_EQ(cols.Value(seconds, 1, status, CurrentMeasurement(), -1, 0), 2.5);
  EXPECT_EQ(cols.Value(seconds, 1, status, nullptr, -1, CurrentTimeBase), 0.0);
  EXPECT_EQ(status, ValueStatus::Invalid);
}

TEST_F(ColumnValuesTest, LinksReadTheLinkedTable) {
  TColumnCollection a(10, 5, 5), b(10, 5, 5);
  TableStandIn ta(&a), tb(&b);
  AddValueList(a, "v", {1, 2, 3});
  const int32_t link = Add(b, Column("l", Source(ChanKind::TableValues, 0, "v")));
  EXPECT_EQ(Cell(b, link, 2).Status, ValueStatus::Invalid);
  b.Column(link - 1)->Source->SourceObject = &ta;
  b.Column(link - 1)->Source->Number = 1;
  EXPECT_EQ(ValueOf(b, link, 2), 2.0);
  EXPECT_EQ(Cell(b, link, 4).Status, ValueStatus::EmptyRow);
  b.Column(link - 1)->Source->Number = 2;
  EXPECT_EQ(Cell(b, link, 1).Status, ValueStatus::EmptyRow);
}

TEST_F(ColumnValuesTest, AnEditThrowsAwayExactlyTheCellsComputedFromIt) {
  TColumnCollection cols(10, 5, 10);
  const int32_t p = AddValueList(cols, "p", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const int32_t diff = AddFormula(cols, "back", "delta(p)");
  const int32_t window = AddFormula(cols, "win", "d(p)");
  const int32_t direct = AddFormula(cols, "twice", "p*2");
  const int32_t whole = AddFormula(cols, "total", "sum(p)");
  const int32_t unrelated = AddFormula(cols, "rows", "row*3");
  ReadAll(cols);
  for (int32_t c : {diff, window, direct, whole, unrelated}) EXPECT_TRUE(Uncomputed(cols, c, 10).empty());

  const uint64_t before = FormulaCellsComputed();
  EXPECT_TRUE(cols.SetValueAndPropagate(p, 5, ValueStatus::Valid, 50));
  EXPECT_EQ(Uncomputed(cols, diff, 10), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(Uncomputed(cols, window, 10), (std::vector<int32_t>{3, 4, 6, 7}));
  EXPECT_EQ(Uncomputed(cols, direct, 10), (std::vector<int32_t>{5}));
  EXPECT_EQ(cols.Column(whole - 1)->Values->Count, 0);
  EXPECT_TRUE(Uncomputed(cols, unrelated, 10).empty());
  ReadAll(cols);
  EXPECT_EQ(FormulaCellsComputed() - before, 3u + 4u + 1u + 10u);
  EXPECT_EQ(ValueOf(cols, diff, 5), 46.0);
  EXPECT_EQ(ValueOf(cols, diff, 6), -44.0);
  EXPECT_EQ(ValueOf(cols, direct, 5), 100.0);
  EXPECT_EQ(ValueOf(cols, whole, 10), 100.0);

  cols.SetValueAndPropagate(p, 2, ValueStatus::Valid, 2);
  EXPECT_EQ(Uncomputed(cols, window, 10), (std::vector<int32_t>{1, 3, 4}));

  // Status 7 keeps the cell and still throws away what depends on it.
  ReadAll(cols);
  EXPECT_TRUE(cols.SetValueAndPropagate(p, 8, CellStatus::KeepStored, 0));
  EXPECT_EQ(ValueOf(cols, p, 8), 8.0);
  EXPECT_EQ(Uncomputed(cols, direct, 10), (std::vector<int32_t>{8}));
  EXPECT_FALSE(cols.SetValueAndPropagate(unrelated, 1, ValueStatus::Valid, 1));
}

// A formula that reads a column in several forms throws away the rows of every form: the value
// in the row itself, the difference's neighbours and the smoothed difference's window.
TEST_F(ColumnValuesTest, AFormulaCombiningFormsThrowsAwayTheRowsOfEachForm) {
  struct TCase {
    const char* Formula;
    std::vector<int32_t> Thrown;  // after row 6 of l changed
  };
  const std::vector<TCase> cases = {
      {"d(l)+l", {4, 5, 6, 7, 8}},       {"delta(l)+d(l)", {4, 5, 6, 7, 8}}, {"dl*l", {4, 5, 6, 7, 8}},
      {"d(l)+delta(l;1)", {4, 5, 6, 7, 8}}, {"delta(l)+l", {5, 6, 7}},        {"d(l)", {4, 5, 7, 8}},
      {"d(l)+d(l)", {4, 5, 7, 8}},       {"l+l*2", {6}},
  };
  std::vector<double> values;
  for (int i = 1; i <= 14; ++i) values.push_back(0.7 * i + 4.8);
  for (const TCase& c : cases) {
    TColumnCollection cols(10, 5, 14);
    const int32_t l = AddValueList(cols, "l", values);
    const int32_t f = AddFormula(cols, "f", c.Formula);
    ReadAll(cols);
    cols.SetValueAndPropagate(l, 6, ValueStatus::Valid, 100.0);
    EXPECT_EQ(Uncomputed(cols, f, 14), c.Thrown) << c.Formula;

    std::vector<double> edited = values;
    edited[5] = 100.0;
    TColumnCollection fresh(10, 5, 14);
    AddValueList(fresh, "l", edited);
    AddFormula(fresh, "f", c.Formula);
    for (int32_t r = 1; r <= 14; ++r) {
      const TCell kept = Cell(cols, f, r), computed = Cell(fresh, f, r);
      EXPECT_TRUE(kept.Status == computed.Status && kept.Value == computed.Value)
          << c.Formula << " row " << r << ": " << int(kept.Status) << "/" << kept.Value << ", afresh "
          << int(computed.Status) << "/" << computed.Value;
    }
  }
  // The case as a pupil sees it: the smoothed difference 0.7 plus the new 100.
  TColumnCollection cols(10, 5, 14);
  const int32_t l = AddValueList(cols, "l", values);
  const int32_t f = AddFormula(cols, "f", "d(l)+l");
  EXPECT_NEAR(ValueOf(cols, f, 6), 9.7, 1e-12);
  cols.SetValueAndPropagate(l, 6, ValueStatus::Valid, 100.0);
  EXPECT_NEAR(ValueOf(cols, f, 6), 100.7, 1e-12);
}

TEST_F(ColumnValuesTest, EraseAllEmptiesValueListsAndFormulas) {
  TColumnCollection cols(10, 5, 3);
  const int32_t p = AddValueList(cols, "p", {1, 2, 3});
  const int32_t f = AddFormula(cols, "f", "p+1");
  EXPECT_EQ(ValueOf(cols, f, 3), 4.0);
  cols.RecalcAll();
  EXPECT_EQ(cols.Column(p - 1)->Values->Count, 0);
  EXPECT_EQ(Cell(cols, f, 3).Status, ValueStatus::Invalid);

  // A table that follows the measurement keeps its typed values.
  TColumnCollection following(10, 5, -1);
  const int32_t q = AddValueList(following, "q", {1});
  following.RecalcAll();
  EXPECT_EQ(following.Column(q - 1)->Values->Count, 1);
}

TEST_F(ColumnValuesTest, CircularFormulasAnswerStatus3WithoutRecursing) {
  TColumnCollection cols(10, 5, 10);
  // Formulas as a file may hold them: each reads the other.
  const int32_t a = Add(cols, Column("a", Source(ChanKind::Formula, 0, "b+1")));
  const int32_t b = Add(cols, Column("b", Source(ChanKind::Formula, 0, "delta(a;1)")));
  ASSERT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_EQ(Cell(cols, a, 7).Status, CellStatus::Failed);
  EXPECT_EQ(Cell(cols, b, 7).Status, CellStatus::Failed);
  ReadAll(cols);

  // Passing a change on stops where it comes back.
  cols.SetValueAndPropagate(a, 5, ValueStatus::NoValue, 0.0);
  EXPECT_EQ(Uncomputed(cols, a, 10), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(Uncomputed(cols, b, 10), (std::vector<int32_t>{4, 5, 6}));
  cols.InvalidateFormulaColumn(a);
  EXPECT_EQ(cols.Column(a - 1)->Values->Count, 0);
  EXPECT_EQ(cols.Column(b - 1)->Values->Count, 0);
}

TEST_F(ColumnValuesTest, TheCellFunctionOnItsOwnRowsFillsInAscendingOrder) {
  TColumnCollection cols(10, 5, 20000);
  const int32_t back = AddFormula(cols, "back", "cell(1;row-1)+1");
  const int32_t forward = AddFormula(cols, "fwd", "cell(2;row+1)+1");
  uint64_t before = FormulaCellsComputed();
  // Row 1 reads row 0, which is empty; every later row reads the one before, computed already.
  EXPECT_EQ(Cell(cols, back, 20000).Status, ValueStatus::Invalid);
  EXPECT_EQ(FormulaCellsComputed() - before, 20000u);
  EXPECT_EQ(Cell(cols, back, 19999).Status, ValueStatus::Invalid);
  EXPECT_EQ(FormulaCellsComputed() - before, 20000u);
  // A row after the one being computed is not computed from within it.
  EXPECT_EQ(Cell(cols, forward, 10).Status, CellStatus::Failed);
  EXPECT_EQ(Cell(cols, forward, 3).Status, CellStatus::Failed);

  // A row thrown away is computed alone: the rows before it are still known.
  cols.SetValueAndPropagate(back, 100, ValueStatus::NoValue, 0.0);
  before = FormulaCellsComputed();
  EXPECT_EQ(Cell(cols, back, 100).Status, ValueStatus::Invalid);
  EXPECT_EQ(FormulaCellsComputed() - before, 1u);
}

TEST_F(ColumnValuesTest, PostedNoticesNameTablesThatStillExist) {
  TColumnCollection a(10, 5, 4), b(10, 5, 4);
  auto ta = std::make_unique<TableStandIn>(&a);
  auto tb = std::make_unique<TableStandIn>(&b);
  const int32_t v = AddValueList(a, "v", {1, 2, 3, 4});
  const int32_t link = Add(b, Column("l", Source(ChanKind::TableValues, 1, "v")));
  b.Column(link - 1)->Source->SourceObject = ta.get();
  const int32_t f = AddFormula(b, "f", "l*2");
  a.Column(v - 1)->Dependents->AddSet(TColumnSet().set(static_cast<size_t>(link - 1)), tb.get());
  ReadAll(b);
  EXPECT_EQ(ValueOf(b, f, 3), 6.0);

  // A typed value reaches the linked table at once.
  a.SetValueAndPropagate(v, 3, ValueStatus::Valid, 10);
  EXPECT_EQ(main_->Take(), (std::vector<TTableMessage>{{platform::WM_TABLE_DATA_CHANGED, tb.get()}}));
  EXPECT_EQ(Uncomputed(b, f, 4), (std::vector<int32_t>{3}));
  EXPECT_EQ(ValueOf(b, f, 3), 20.0);

  // Emptying the column is announced later, by identity.
  a.InvalidateFormulaColumn(v);
  EXPECT_TRUE(main_->Take().empty());
  platform::DispatchPostedMessages();
  EXPECT_EQ(main_->Take(), (std::vector<TTableMessage>{{platform::WM_TABLE_DATA_CHANGED, tb.get()}}));

  ReadAll(b);
  a.InvalidateFormulaColumn(v);
  tb.reset();  // freed before its notice arrives
  platform::DispatchPostedMessages();
  EXPECT_EQ(main_->Take(), (std::vector<TTableMessage>{{platform::WM_TABLE_DATA_CHANGED, nullptr}}));
}

}  // namespace
