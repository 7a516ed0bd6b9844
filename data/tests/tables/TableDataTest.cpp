// What users do to a table's data: cells, rows deleted and thinned, sorting, copies of columns,
// manual values and runs stored for comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "data/tests/tables/TablesFixture.h"

namespace {

// Runs Google Test cases that build small tables over a simulated measurement, edit them and
// compare the resulting cells with values worked out by hand. A table either has its own fixed
// number of rows or follows the run, and the cases exercise both kinds because an edit of a
// following table also reaches the run and the other tables that follow it. Window().Take() hands
// over the notices collected so far and empties the list, so a test drains it before the step it
// wants to observe. Tables, the current run, earlier runs and the recorded dialogs are shared
// through the fixture, which makes the order of steps inside a test significant. Columns are
// addressed in two ways: cell reads take a position counted from 1, while Column() and
// CopyColumnAsValues() take an index counted from 0.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Adds the helpers shared by the tests below: two that flatten a column or channel into a vector
// for one comparison, one that builds the usual following table, and one that duplicates the run
// so that it can be stored as an earlier one.
class TableDataTest : public TablesFixture {
protected:
  // The valid values of a column, -1 for any other cell.
  static std::vector<double> Values(TColumnCollection& cols, int32_t position, int32_t rows) {
    // Rows count from 1. Because -1 stands for a cell without a valid value, a genuine -1 looks
    // the same in the result; tests whose data holds negative readings must keep that in mind or
    // use another marker.
    std::vector<double> out;
    for (int32_t r = 1; r <= rows; ++r) {
      const TCell c = Cell(cols, position, r);
      out.push_back(c.Status == ValueStatus::Valid ? c.Value : -1);
    }
    return out;
  }
  // Reads the run directly, bypassing the tables, with a channel index counted from 0: index 0 is
  // the time and the first sensor channel has index 2. The length comes from the channel itself,
  // so a comparison with the expected vector also checks how many rows are left.
  static std::vector<double> ChannelValues(tMeasureColl& run, int32_t channel) {
    std::vector<double> out;
    for (int32_t r = 1; r <= run.Channel(channel)->Count; ++r) {
      uint8_t status = 0;
      const double v = run.GetValue(channel, r, status);
      out.push_back(status == ValueStatus::Valid ? v : -1);
    }
    return out;
  }

  // A table that follows the measurement: time (x) and sensor 1, with `rows` points whose sensor
  // value is 10 times the time.
  TTable& FollowingTable(int32_t rows) {
    // The channel must exist before the points are added, as its values are passed along with
    // them. Index 2 is checked because later tests address this sensor by that number; a second
    // call on the same run would fail here.
    const int32_t channel = AddSensorChannel(1);
    EXPECT_EQ(channel, 2);
    for (int32_t r = 1; r <= rows; ++r) AddPoint(r, {10.0 * r});
    // The last argument is the number of fixed rows; -1 makes the table follow the measurement
    // instead.
    auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "s", 1);
    TTable& t = NewTable("M", std::move(cols));
    // The points were added before the table existed, so it has to be told the row count
    // explicitly.
    t.Columns->UpdateRowCount(Run().RowCount());
    return t;
  }

  // A copy of the current run, channel by channel.
  static std::unique_ptr<tMeasureColl> CopyOfRun() {
    // The channels are created in a first pass, since AddValue addresses them by index.
    // Descriptions are cloned so that the copy does not share them with the live run, which tests
    // clear afterwards. Statuses are copied together with the values, which keeps invalid points
    // invalid. The caller owns the result.
    auto copy = std::make_unique<tMeasureColl>();
    for (int32_t i = 0; i < Run().Count; ++i) copy->AddChannel(Clone(Run().Channel(i)->Description.get()));
    for (int32_t i = 0; i < Run().Count; ++i)
      for (int32_t r = 1; r <= Run().ValueCount(i); ++r) {
        uint8_t status = 0;
        const double v = Run().GetValue(i, r, status);
        copy->AddValue(i, v, status);
      }
    return copy;
  }
};

TEST_F(TableDataTest, CellsGoToTheMeasurementInItsUnitOrToTheColumns) {
  Acts.Options.TimeUnit = 0;  // milliseconds
  TTable& t = FollowingTable(2);
  t.Column(0)->TimeUnit = 3;  // the column shows seconds
  const int32_t list = AddValueList(*t.Columns, "l", {});
  Window().Take();

  // The column shows seconds while the run keeps milliseconds, so 2.5 typed into row 2 must arrive
  // as 2500. The notice names row 2 and channel 0.
  t.SetValue(1, 2, ValueStatus::Valid, 2.5, true);
  uint8_t status = 0;
  EXPECT_EQ(Run().GetValue(0, 2, status), 2500.0);
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{RowsNotice(MeasurementValueSet, 2, 0)}));
  t.SetValue(1, 1, ValueStatus::Invalid, 7.0, true);  // only a valid value is converted
  EXPECT_EQ(Run().GetValue(0, 1, status), 7.0);
  Window().Take();

  // The last argument decides whether the window is told: with false the value is stored silently,
  // with true a single table notice follows. Row 2 is written before row 1 to show that cells can
  // be filled in any order.
  t.SetValue(list, 2, ValueStatus::Valid, 4.0, false);
  EXPECT_TRUE(Window().Take().empty());
  t.SetValue(list, 1, ValueStatus::Valid, 3.0, true);
  EXPECT_EQ(Values(*t.Columns, list, 2), (std::vector<double>{3, 4}));
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &t)}));
}

// One selection and its expected outcome on ten rows holding 1 to 10. Start, Count and Step pick
// rows; RemoveSelected says whether the picked rows go or are the ones that stay. When they stay,
// rows outside the range go as well.
struct TSelectionCase {
  int32_t Start, Count, Step;
  bool RemoveSelected;
  std::vector<double> Left;
  // Listed from the bottom up, so that deleting one range does not shift the row numbers of those
  // still to come. An empty list means that the selection touches no row.
  std::vector<TRowRange> Ranges;  // deleted from a measurement, in this order
};

// Runs the same selection against a table with its own rows and against the measurement, so that
// both ways of deleting must agree on which rows survive.
class DeleteSelection : public TableDataTest, public ::testing::WithParamInterface<TSelectionCase> {};

TEST_P(DeleteSelection, KeepsOrRemovesEveryStepthRowOfTheRange) {
  const TSelectionCase& c = GetParam();
  // Own rows: a value list 1..10 in a table of 10 rows.
  auto own = std::make_unique<TColumnCollection>(10, 10, 10);
  const int32_t list = AddValueList(*own, "l", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  TTable& O = NewTable("O", std::move(own));
  O.DeleteRows(c.Start, c.Count, c.Step, c.RemoveSelected);
  std::vector<double> expected = c.Left;
  // A table with its own rows keeps its ten rows; the survivors move up and the rest read as
  // empty, hence the padding with -1.
  expected.resize(10, -1);
  EXPECT_EQ(Values(*O.Columns, list, 10), expected);
  EXPECT_EQ(O.Columns->RowCount(), 10);
  // A range that lies past the rows changes nothing and announces nothing.
  const bool changes = !c.Ranges.empty();
  EXPECT_EQ(Window().Take(), changes ? std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &O)}
                                     : std::vector<TSeenNotice>{});

  // Rows of the measurement: the time 1..10; a second following table goes along.
  TTable& M = FollowingTable(10);
  auto other = std::make_unique<TColumnCollection>(10, 10, -1);
  // Typed values are not part of the run, yet they sit beside its points. They must lose the same
  // rows, or they would end up next to the wrong points.
  const int32_t typed = AddValueList(*other, "typed", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  TTable& N = NewTable("N", std::move(other));
  N.Columns->UpdateRowCount(10);
  Window().Take();
  M.DeleteRows(c.Start, c.Count, c.Step, c.RemoveSelected);
  EXPECT_EQ(ChannelValues(Run(), 0), c.Left);
  // Reading up to RowCount() makes this fail if the table did not shrink together with the run.
  EXPECT_EQ(Values(*M.Columns, 1, M.Columns->RowCount()), c.Left);
  EXPECT_EQ(Values(*N.Columns, typed, N.Columns->RowCount()), c.Left);
  EXPECT_TRUE(MeasurementChangeFlag());
  std::vector<TSeenNotice> notices;
  // The run announces its deletions range by range in the order they are carried out, and the two
  // tables report their change after that.
  for (const TRowRange& r : c.Ranges) notices.push_back(RowsNotice(MeasurementRowsDeleted, r.Start, r.Count));
  if (changes) {
    notices.push_back(TableNotice(platform::WM_TABLE_DATA_CHANGED, &M));
    notices.push_back(TableNotice(platform::WM_TABLE_DATA_CHANGED, &N));
  }
  EXPECT_EQ(Window().Take(), notices);
}

// Worked example for {2, 7, 3, false}: the range covers rows 2 to 8 and step 3 picks 2, 5 and 8.
// These stay, so 9-10, 6-7, 3-4 and 1 are deleted in that order. In the first case a count of 100
// is cut at the last row, giving eight rows from row 3. The last case starts at row 11, past the
// data.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteSelection,
    ::testing::Values(TSelectionCase{3, 100, 1, true, {1, 2}, {{3, 8}}},
                      TSelectionCase{3, 4, 1, false, {3, 4, 5, 6}, {{7, 4}, {1, 2}}},
                      TSelectionCase{1, 10, 3, true, {2, 3, 5, 6, 8, 9}, {{10, 1}, {7, 1}, {4, 1}, {1, 1}}},
                      TSelectionCase{1, 10, 3, false, {1, 4, 7, 10}, {{8, 2}, {5, 2}, {2, 2}}},
                      TSelectionCase{2, 7, 3, false, {2, 5, 8}, {{9, 2}, {6, 2}, {3, 2}, {1, 1}}},
                      TSelectionCase{2, 7, 3, true, {1, 3, 4, 6, 7, 9, 10}, {{8, 1}, {5, 1}, {2, 1}}},
                      TSelectionCase{2, 5, 2, false, {2, 4, 6}, {{7, 4}, {5, 1}, {3, 1}, {1, 1}}},
                      TSelectionCase{11, 3, 1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}}));

// Compares a batch deletion with the same ranges deleted in sequence. Each range refers to the row
// numbers left by the ranges before it, not to the original ones, so the batch has to reproduce
// that shifting, including what it saves for undo.
TEST_F(TableDataTest, DeletingRangesAtOnceLeavesWhatDeletingThemOneByOneLeaves) {
  // In the last case {1, 1} takes original row 1, {2, 2} takes 3 and 4, {3, 3} takes 6 to 8, and
  // {4, 4} begins past the three rows left. The others cover bottom-up deletion, repeated ranges,
  // a start of 0, a count of 0, and ranges that begin past the end or run over it.
  const std::vector<std::vector<TRowRange>> cases = {
      {{9, 1}, {7, 1}, {5, 1}, {3, 1}, {1, 1}},
      {{2, 3}, {1, 1}, {40, 5}, {6, 100}},
      {{5, 2}, {5, 2}, {5, 2}, {1, 0}, {0, 3}, {3, 1}},
      {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
  };
  // Gives the two columns different lengths: the first has rows 1 to 9 and a lone value in row 12,
  // the second has six rows with the even ones invalid. A batch that assumed equal lengths or
  // skipped invalid cells would differ from the single deletions.
  auto fill = [](TColumnCollection& cols) {
    cols.Column(0)->Values->SetValue(12, ValueStatus::Valid, 12.0);  // beyond the rows, still kept
    for (int32_t r = 1; r <= 9; ++r) {
      cols.Column(0)->Values->SetValue(r, ValueStatus::Valid, r);
      if (r <= 6) cols.Column(1)->Values->SetValue(r, r % 2 ? ValueStatus::Valid : ValueStatus::Invalid, -r);
    }
  };
  for (const auto& ranges : cases) {
    for (const int32_t fixedRows : {10, -1}) {
      TColumnCollection once(10, 10, fixedRows), single(10, 10, fixedRows);
      for (TColumnCollection* cols : {&once, &single}) {
        AddValueList(*cols, "a", {});
        AddValueList(*cols, "b", {});
        AddFormula(*cols, "f", "a+b");
        fill(*cols);
        // Set by hand because these collections belong to no table that would follow a run.
        cols->CurrentRows = 9;
      }
      once.DeleteRowRanges(ranges);
      for (const TRowRange& r : ranges) single.DeleteRows(r.Start, r.Count);
      // An assertion that stops the test, since the loop below indexes both lists by the same
      // number.
      ASSERT_EQ(once.UndoRows.size(), single.UndoRows.size());
      for (size_t i = 0; i < once.UndoRows.size(); ++i) {
        EXPECT_EQ(once.UndoRows[i].Row, single.UndoRows[i].Row);
        for (int p = 0; p < 8; ++p) {
          EXPECT_EQ(once.UndoRows[i].Slots[p].Status, single.UndoRows[i].Slots[p].Status) << i << " " << p;
          EXPECT_EQ(once.UndoRows[i].Slots[p].Value, single.UndoRows[i].Slots[p].Value) << i << " " << p;
        }
      }
      EXPECT_EQ(once.CurrentRows, single.CurrentRows);
      for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(once.Column(p - 1)->Values->Count, single.Column(p - 1)->Values->Count);
        // Fourteen rows are read, past the nine current ones and past row 12, so that values
        // stored beyond the row count are compared too.
        EXPECT_EQ(Values(once, p, 14), Values(single, p, 14)) << "position " << p;
      }
    }
  }

  // The same for the measurement, with channels of different lengths.
  for (const auto& ranges : cases) {
    std::vector<std::unique_ptr<tMeasureColl>> runs;
    std::vector<std::vector<TSeenNotice>> notices;
    // Way 0 deletes in one batch, way 1 range by range. Both start from a fresh run with identical
    // points, and the window is drained just before the deletion so that the notices compared
    // belong to it alone.
    for (int way = 0; way < 2; ++way) {
      SetCurrentMeasurement(std::make_unique<tMeasureColl>());
      AddSensorChannel(1);
      for (int32_t r = 1; r <= 9; ++r) AddPoint(r, {r <= 6 ? -r : NaN});
      // Resetting the sensor channel and adding six values leaves it shorter than the time channel
      // with its nine.
      Run().Channel(2)->Reset(false);
      for (int32_t r = 1; r <= 6; ++r) Run().AddValue(2, -r, ValueStatus::Valid);
      Window().Take();
      if (way == 0) {
        const std::vector<TRowRange> deleted = Run().DeleteRowRanges(ranges);
        EXPECT_EQ(deleted.size(), Run().DeletedRanges.size());
      } else {
        for (const TRowRange& r : ranges) Run().DeleteRows(r.Start, r.Count);
      }
      notices.push_back(Window().Take());
      // SetCurrentMeasurement gives back the run it replaces, which keeps the finished one alive
      // for the comparison while the next way starts on a new run.
      runs.push_back(SetCurrentMeasurement(std::make_unique<tMeasureColl>()));
    }
    tMeasureColl& a = *runs[0];
    tMeasureColl& b = *runs[1];
    EXPECT_EQ(notices[0], notices[1]);
    ASSERT_EQ(a.DeletedRanges.size(), b.DeletedRanges.size());
    for (size_t i = 0; i < a.DeletedRanges.size(); ++i) {
      EXPECT_EQ(a.DeletedRanges[i].Start, b.DeletedRanges[i].Start);
      EXPECT_EQ(a.DeletedRanges[i].Count, b.DeletedRanges[i].Count);
    }
    EXPECT_EQ(a.HasDeletedRows, b.HasDeletedRows);
    for (int32_t i = 0; i < a.Count; ++i) {
      TChannelColl& x = *a.Channel(i);
      TChannelColl& y = *b.Channel(i);
      EXPECT_EQ(x.Count, y.Count);
      EXPECT_EQ(x.StoredCount, y.StoredCount);
      EXPECT_EQ(x.ValueCount, y.ValueCount);
      EXPECT_EQ(ChannelValues(a, i), ChannelValues(b, i));
      ASSERT_EQ(x.SavedRows.size(), y.SavedRows.size());
      for (size_t k = 0; k < x.SavedRows.size(); ++k) {
        EXPECT_EQ(x.SavedRows[k].Row, y.SavedRows[k].Row);
        EXPECT_EQ(x.SavedRows[k].Status, y.SavedRows[k].Status);
        // A point measured as invalid keeps its NaN.
        if (!(std::isnan(x.SavedRows[k].Value) && std::isnan(y.SavedRows[k].Value))) {
          EXPECT_EQ(x.SavedRows[k].Value, y.SavedRows[k].Value);
        }
      }
    }
  }
}

// Checks that a sort carries along what belongs to a point: channels the sorted table does not
// show, typed values in its own columns, and the columns of another following table.
TEST_F(TableDataTest, SortingMovesWholePointsAndPutsInvalidCellsLast) {
  TTable& M = FollowingTable(0);
  AddSensorChannel(2);  // a channel that no column of M shows
  const double ys[] = {30, NaN, 10, 20};
  for (int32_t r = 1; r <= 4; ++r) AddPoint(r, {ys[r - 1], 100.0 * r});
  // Attached again because the second sensor channel was added after the table had been built.
  M.AttachMeasurement(&Run());
  M.Columns->UpdateRowCount(4);
  const int32_t list = AddValueList(*M.Columns, "l", {1, 2, 3, 4});
  const int32_t f = AddFormula(*M.Columns, "f", "t*1000+l");
  auto other = std::make_unique<TColumnCollection>(10, 10, -1);
  const int32_t other2 = AddMeasured(*other, "p", 2);
  const int32_t otherSum = AddFormula(*other, "ps", "sum(p)");
  TTable& N = NewTable("N", std::move(other));
  N.Columns->UpdateRowCount(4);
  EXPECT_EQ(Values(*M.Columns, f, 4), (std::vector<double>{1001, 2002, 3003, 4004}));
  EXPECT_EQ(Values(*N.Columns, otherSum, 4), (std::vector<double>{100, 300, 600, 1000}));
  Window().Take();

  // The sensor column holds 30, invalid, 10, 20, so the ascending order is original rows 3, 4, 1,
  // 2. The same permutation must appear in the time, the typed list and the other table.
  M.SortRows(2, true, &Run());
  EXPECT_EQ(Values(*M.Columns, 2, 4), (std::vector<double>{10, 20, 30, -1}));
  EXPECT_EQ(Values(*M.Columns, 1, 4), (std::vector<double>{3, 4, 1, 2}));
  EXPECT_EQ(Values(*M.Columns, list, 4), (std::vector<double>{3, 4, 1, 2}));
  EXPECT_EQ(Values(*M.Columns, f, 4), (std::vector<double>{3003, 4004, 1001, 2002}));
  EXPECT_EQ(Values(*N.Columns, other2, 4), (std::vector<double>{300, 400, 100, 200}));
  // A running sum depends on row order, so it has to be computed afresh: 300, 300+400, then +100
  // and +200. Moving the old sums with their rows would give 600, 1000, 100, 300.
  EXPECT_EQ(Values(*N.Columns, otherSum, 4), (std::vector<double>{300, 700, 800, 1000}));
  EXPECT_EQ(Cursors, (std::vector<int32_t>{-11, -1}));
  EXPECT_TRUE(MeasurementChangeFlag());
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &M),
                                                       TableNotice(platform::WM_TABLE_DATA_CHANGED, &N)}));

  // Descending gives the exact reverse of the ascending order, which brings the invalid cell to
  // the top.
  M.SortRows(2, false, &Run());
  EXPECT_EQ(Values(*M.Columns, 2, 4), (std::vector<double>{-1, 30, 20, 10}));
  EXPECT_EQ(Values(*M.Columns, 1, 4), (std::vector<double>{2, 1, 4, 3}));
  EXPECT_EQ(Values(*N.Columns, other2, 4), (std::vector<double>{200, 100, 400, 300}));
}

// The sort key is itself computed from neighbouring rows, so it changes while rows move. The test
// pins down that the keys are taken once, before anything is moved.
TEST_F(TableDataTest, SortingByAFormulaColumnUsesItsValuesBeforeTheRowsMove) {
  auto own = std::make_unique<TColumnCollection>(10, 10, 5);
  const int32_t a = AddValueList(*own, "a", {3, 1, 2, 5, 4});
  const int32_t b = AddValueList(*own, "b", {1, 1, 1, 1, 1});
  const int32_t f = AddFormula(*own, "f", "delta(a)+b");
  TTable& O = NewTable("O", std::move(own));
  // delta(a) of row 1 has no row before it: that row fails and goes last.
  EXPECT_EQ(Values(*O.Columns, f, 5), (std::vector<double>{-1, -1, 2, 4, 0}));
  Window().Take();
  O.SortRows(f, true, CurrentMeasurement());
  // Sorting the keys -1, 0, 2, 4 brings the rows with a = 1, 4, 2, 5, and the failed row with a =
  // 3 follows.
  EXPECT_EQ(Values(*O.Columns, a, 5), (std::vector<double>{1, 4, 2, 5, 3}));
  EXPECT_EQ(Values(*O.Columns, b, 5), (std::vector<double>{1, 1, 1, 1, 1}));
  // Computed again in the new order.
  EXPECT_EQ(Values(*O.Columns, f, 5), (std::vector<double>{-1, 4, -1, 4, -1}));
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &O)}));

  // One row, or no column there: nothing to sort.
  O.Columns->FixedRows = 1;
  O.SortRows(a, false, CurrentMeasurement());
  O.Columns->FixedRows = 5;
  O.SortRows(9, false, CurrentMeasurement());
  EXPECT_EQ(Values(*O.Columns, a, 5), (std::vector<double>{1, 4, 2, 5, 3}));
  // Still the two entries from the real sort: the two calls with nothing to sort left no trace
  // here.
  EXPECT_EQ(Cursors.size(), 2u);
}

// Copies a column into a typed one and checks three things: the copy no longer depends on its
// source, the table loses its connection to the sensor, and the values kept for an earlier run
// stay readable.
TEST_F(TableDataTest, AColumnCopiedAsValuesKeepsTheValuesItHadAndTheRunsOfTheOthers) {
  const TChanDescription sensor(ChanKind::Sensor, 1, "", nullptr);
  KnowSensor(1, "s", "V");
  AddSensorChannel(1);
  for (int32_t r = 1; r <= 3; ++r) AddPoint(r, {10.0 * r});
  TTable& M = *static_cast<TTable*>(Acts.Tables.FindOrAddForChannel(&sensor, true, nullptr));
  M.Columns->UpdateRowCount(3);
  const int32_t list = AddValueList(*M.Columns, "l", {7, 8, 9});
  const int32_t f = AddFormula(*M.Columns, "f", "s*2");
  PreviousMeasurements()->Add(CopyOfRun());  // the main window stores it in every table
  // Storing the run gave the columns one set of values for it. The copy made below must get its
  // own set too, so that the run index means the same in each column.
  ASSERT_EQ(M.Column(list - 1)->RunValues.Count, 1);
  Window().Take();

  ASSERT_TRUE(M.CopyColumnAsValues(0, "Time"));
  EXPECT_FALSE(M.IsConnected());
  EXPECT_EQ(M.Name(), "s");
  ASSERT_EQ(M.Columns->Count, 5);
  TColumnType& x = *M.Column(4);
  EXPECT_EQ(x.Name, "Time(1)");
  EXPECT_EQ(x.Kind(), ChanKind::ValueList);
  EXPECT_EQ(x.AxisRole, AxisY1);  // a table has one x column
  EXPECT_EQ(x.Colour, x.Number - 1);
  EXPECT_EQ(x.SecondColour, 9);
  EXPECT_EQ(x.TimeUnit, 0);
  EXPECT_EQ(x.UnitText, M.Column(0)->UnitText);
  EXPECT_EQ(Values(*M.Columns, 5, 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(x.RunValues.Count, 1);
  // The other columns keep what they hold for the earlier run.
  uint8_t status = 0;
  // Run and index belong together: index 0 is the first earlier run, while reads of the current
  // run elsewhere pass -1.
  EXPECT_EQ(M.Columns->Value(list, 2, status, PreviousMeasurements()->Measurement(0), 0, CurrentTimeBase), 8.0);
  EXPECT_EQ(status, ValueStatus::Valid);
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_COLUMNS_CHANGED, &M),
                                                       TableNotice(platform::WM_ITEM_CHANGED, &M),
                                                       TableNotice(platform::WM_TABLE_DATA_CHANGED, &M)}));

  ASSERT_TRUE(M.CopyColumnAsValues(f - 1, "fixed"));
  const int32_t fixed = M.Columns->Count;
  EXPECT_EQ(Values(*M.Columns, fixed, 3), (std::vector<double>{20, 40, 60}));
  // Changing the sensor value from 10 to 50 moves the formula to 100, whereas the copy stays at
  // 20. SetValue takes position 2 here, the same column that Column(1) returns.
  M.SetValue(2, 1, ValueStatus::Valid, 50.0, true);
  EXPECT_EQ(ValueOf(*M.Columns, f, 1), 100.0);
  EXPECT_EQ(ValueOf(*M.Columns, fixed, 1), 20.0);

  // A full table takes no further copy.
  while (M.Columns->Count < 8) AddValueList(*M.Columns, "v" + std::to_string(M.Columns->Count), {});
  Window().Take();
  EXPECT_FALSE(M.CopyColumnAsValues(1, "more"));
  EXPECT_EQ(M.Columns->Count, 8);
  EXPECT_TRUE(Window().Take().empty());
}

TEST_F(TableDataTest, AFailingFormulaTakesTheCopyBackOut) {
  auto own = std::make_unique<TColumnCollection>(10, 10, 2);
  AddValueList(*own, "a", {1, 2});
  // The formula "a*" lacks its second operand and cannot be evaluated.
  const int32_t bad = Add(*own, Column("bad", Source(ChanKind::Formula, 0, "a*")));
  TTable& O = NewTable("O", std::move(own));
  Window().Take();
  // The copied column is sound; the call fails because another column's formula does. The table
  // must end with its original two columns, yet a data notice is still sent.
  EXPECT_FALSE(O.CopyColumnAsValues(0, "copy"));
  EXPECT_EQ(O.Columns->Count, 2);
  EXPECT_EQ(O.Column(bad - 1)->Name, "bad");
  EXPECT_EQ(Shown.size(), 2u);  // checked before and after the copy went
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &O)}));
}

TEST_F(TableDataTest, ManualValuesAreAskedForFiveAtATime) {
  AddPoint(1, {});
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "t", 0, AxisX);
  for (int i = 1; i <= 7; ++i) AddValueList(*cols, "q" + std::to_string(i), {});
  // Index 3 is position 4, since the time column comes first. Six of the seven typed columns are
  // left without a value.
  cols->Column(3)->Values->SetValue(1, ValueStatus::Valid, 5.0);  // q3 is known
  TTable& M = NewTable("Manual", std::move(cols));
  M.Columns->UpdateRowCount(1);
  Window().Take();

  M.AskManualValues(3, 1);
  ASSERT_EQ(Manuals.size(), 2u);
  EXPECT_EQ(Manuals[0].Title, "Manual");
  // Entries pair the column position with its name. Position 4 is left out as q3 already has a
  // value, so the first dialog takes five entries and the second the remaining one.
  EXPECT_EQ(Manuals[0].Entries, (std::vector<std::pair<int32_t, std::string>>{
                                    {2, "q1"}, {3, "q2"}, {5, "q4"}, {6, "q5"}, {7, "q6"}}));
  EXPECT_EQ(Manuals[1].Entries, (std::vector<std::pair<int32_t, std::string>>{{8, "q7"}}));
  // The simulated dialog answers with 100 plus the column position, so 102 and 108 prove that
  // answers reach the right columns. The known 5 is left alone.
  EXPECT_EQ(Values(*M.Columns, 2, 1), (std::vector<double>{102}));
  EXPECT_EQ(Values(*M.Columns, 4, 1), (std::vector<double>{5}));
  EXPECT_EQ(Values(*M.Columns, 8, 1), (std::vector<double>{108}));
  // One notice for each of the two accepted dialogs.
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &M),
                                                       TableNotice(platform::WM_TABLE_DATA_CHANGED, &M)}));

  // Seven missing: five, then two; a cancel ends the asking.
  M.Columns->Column(3)->Values->Clear();
  M.Columns->Column(1)->Values->Clear();
  M.Columns->Column(2)->Values->Clear();
  for (int i = 4; i <= 7; ++i) M.Columns->Column(i)->Values->Clear();
  Manuals.clear();
  // Cancelling the first dialog prevents the second and stores nothing, so q1 is still empty. The
  // next call finds no prepared cancel and goes through both dialogs, with five and two entries.
  ManualAnswers = {ModalResult::Cancel};
  M.AskManualValues(3, 1);
  ASSERT_EQ(Manuals.size(), 1u);
  EXPECT_EQ(Manuals[0].Entries.size(), 5u);
  EXPECT_EQ(Cell(*M.Columns, 2, 1).Status, ValueStatus::EmptyRow);
  Manuals.clear();
  M.AskManualValues(3, 1);
  ASSERT_EQ(Manuals.size(), 2u);
  EXPECT_EQ(Manuals[1].Entries.size(), 2u);

  // No dialog installed: nothing is asked and nothing changes.
  harness::ChangeDataServices([](TDataServices& s) { s.GetManualsDlg = {}; });
  // Emptied again so that a value really is missing; otherwise nothing would be asked for whether
  // or not a dialog is installed.
  M.Columns->Column(1)->Values->Clear();
  M.AskManualValues(3, 1);
  EXPECT_EQ(Cell(*M.Columns, 2, 1).Status, ValueStatus::EmptyRow);
  // A table with its own rows asks for nothing.
  M.Columns->FixedRows = 1;
  Manuals.clear();
  // q1 is still missing, so the fixed row count is what must keep the dialog away. The replacement
  // fails the test if it is called at all.
  harness::ChangeDataServices([](TDataServices& s) {
    s.GetManualsDlg = [](platform::HWND, const std::string&, tOWLcollection&) {
      ADD_FAILURE() << "asked";
      return std::unique_ptr<TGetManualsDlg>();
    };
  });
  M.AskManualValues(3, 1);
}

// Follows a run into storage: the table must answer for both runs by the run and index passed in,
// even though the earlier one has three rows and the new one two.
TEST_F(TableDataTest, ARunStoredAsEarlierRunIsReadBesideTheNewOne) {
  TTable& M = FollowingTable(3);
  const int32_t f = AddFormula(*M.Columns, "f", "s*2");
  const int32_t list = AddValueList(*M.Columns, "l", {7, 8, 9});
  M.ResetProcesses();
  Window().Take();

  PreviousMeasurements()->Add(CopyOfRun());
  EXPECT_EQ(Window().Take(platform::WM_TABLE_DATA_CHANGED),
            (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &M)}));
  ClearGlobalMeasurement();
  for (int32_t r = 1; r <= 2; ++r) AddPoint(r, {-1.0 * r});
  M.Columns->UpdateRowCount(2);

  tMeasureColl* earlier = PreviousMeasurements()->Measurement(0);
  auto cell = [&](int32_t position, int32_t row, tMeasureColl* run, int32_t index) {
    uint8_t status = 99;
    const double v = M.Columns->Value(position, row, status, run, index, CurrentTimeBase);
    // Uses -1000 for cells without a valid value, because -1 and -2 are real readings of the new
    // run.
    return status == ValueStatus::Valid ? v : -1000;
  };
  for (int32_t r = 1; r <= 3; ++r) {
    // Row 3 exists in the earlier run alone, so its stored values must not be cut to the table's
    // present two rows.
    EXPECT_EQ(cell(2, r, earlier, 0), 10.0 * r);
    EXPECT_EQ(cell(f, r, earlier, 0), 20.0 * r);
    EXPECT_EQ(cell(list, r, earlier, 0), 6.0 + r);
  }
  for (int32_t r = 1; r <= 2; ++r) {
    EXPECT_EQ(cell(2, r, CurrentMeasurement(), -1), -1.0 * r);
    EXPECT_EQ(cell(f, r, CurrentMeasurement(), -1), -2.0 * r);
    EXPECT_EQ(cell(list, r, CurrentMeasurement(), -1), 6.0 + r);  // typed values carry over
  }
  for (int32_t i = 0; i < M.Columns->Count; ++i) {
    ASSERT_EQ(M.Column(i)->RunMarks.Count, 1);  // the stored run's, added by the table
    EXPECT_EQ(M.Column(i)->RunMarks.Value(0), 11);
  }

  // Removing the earlier run must also drop the values the columns hold for it, while the formula
  // goes on computing from the current run: -1*2 = -2.
  PreviousMeasurements()->Delete(0);
  EXPECT_EQ(M.Column(f - 1)->RunValues.Count, 0);
  EXPECT_EQ(cell(f, 1, CurrentMeasurement(), -1), -2.0);
}

// One session's worth of edits on the measured points, then a second run beside the first: every
// value of both runs and every notice on the way.
TEST_F(TableDataTest, SortThinCopyAndStoreTheRunKeepEveryValueInPlace) {
  // The readings are a permutation of 1 to 10 and the time equals the original row, so after any
  // step a time value tells where its point came from.
  AddSensorChannel(1);
  const double s[] = {5, 3, 9, 1, 7, 10, 2, 8, 4, 6};
  for (int32_t r = 1; r <= 10; ++r) AddPoint(r, {s[r - 1]});
  auto m = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*m, "t", 0, AxisX);
  const int32_t ms = AddMeasured(*m, "s", 1);
  const int32_t l = AddValueList(*m, "l", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const int32_t f = AddFormula(*m, "f", "s*2");
  TTable& M = NewTable("M", std::move(m));
  auto n = std::make_unique<TColumnCollection>(10, 10, -1);
  const int32_t typed = AddValueList(*n, "typed", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110});
  TTable& N = NewTable("N", std::move(n));
  // A table with its own rows that reads M through links.
  auto o = std::make_unique<TColumnCollection>(10, 10, 4);
  const int32_t lf = Add(*o, Column("lf", Source(ChanKind::TableFormula, 0, "f")));
  const int32_t ll = Add(*o, Column("ll", Source(ChanKind::TableValues, 0, "l")));
  const int32_t g = AddFormula(*o, "g", "lf+ll");
  TTable& O = NewTable("O", std::move(o));
  for (TTable* t : {&M, &N}) t->Columns->UpdateRowCount(10);
  // Links are given by column name and have to be resolved once the tables exist. The posted
  // messages are dispatched before the window is drained, so that none of them shows up in the
  // later checks.
  Acts.Tables.ResolveColumnLinks();
  platform::DispatchPostedMessages();
  // Row 1 is 5*2 + 1 = 11 and row 3 is 9*2 + 3 = 21.
  EXPECT_EQ(Values(*O.Columns, g, 4), (std::vector<double>{11, 8, 21, 6}));
  Window().Take();

  M.SortRows(ms, true, &Run());
  // The original rows in ascending order of reading: reading 1 was in row 4, reading 2 in row 7,
  // reading 3 in row 2. The time and the typed list both held the row number, so one vector serves
  // for both.
  const std::vector<double> order = {4, 7, 2, 9, 1, 10, 5, 8, 3, 6};
  EXPECT_EQ(Values(*M.Columns, 1, 10), order);
  EXPECT_EQ(Values(*M.Columns, ms, 10), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Values(*M.Columns, l, 10), order);
  EXPECT_EQ(Values(*M.Columns, f, 10), (std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
  EXPECT_EQ(Values(*N.Columns, typed, 10),
            (std::vector<double>{104, 107, 102, 109, 101, 110, 105, 108, 103, 106}));
  // Read before the posted messages are dispatched: linked cells are already up to date, and the
  // messages matter for the notices alone.
  EXPECT_EQ(Values(*O.Columns, g, 4), (std::vector<double>{6, 11, 8, 17}));
  platform::DispatchPostedMessages();
  std::vector<TSeenNotice> seen = Window().Take();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(std::vector<TSeenNotice>(seen.begin(), seen.begin() + 2),
            (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &M),
                                      TableNotice(platform::WM_TABLE_DATA_CHANGED, &N)}));
  // How often the linked table is announced is left open; at least one notice is required, and
  // whatever follows the first two must concern that table.
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i], TableNotice(platform::WM_TABLE_DATA_CHANGED, &O));

  // Every third point kept.
  M.DeleteRows(1, 10, 3, false);
  EXPECT_EQ(ChannelValues(Run(), 0), (std::vector<double>{4, 9, 5, 6}));
  EXPECT_EQ(ChannelValues(Run(), 2), (std::vector<double>{1, 4, 7, 10}));
  EXPECT_EQ(M.Columns->RowCount(), 4);
  EXPECT_EQ(N.Columns->RowCount(), 4);
  EXPECT_EQ(Values(*M.Columns, l, 5), (std::vector<double>{4, 9, 5, 6, -1}));
  EXPECT_EQ(Values(*M.Columns, f, 4), (std::vector<double>{2, 8, 14, 20}));
  EXPECT_EQ(Values(*N.Columns, typed, 5), (std::vector<double>{104, 109, 105, 106, -1}));
  // For the second row the formula column gives 4*2 = 8 and the typed value is 9, together 17.
  EXPECT_EQ(Values(*O.Columns, g, 4), (std::vector<double>{6, 17, 19, 26}));
  platform::DispatchPostedMessages();
  seen = Window().Take();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(std::vector<TSeenNotice>(seen.begin(), seen.begin() + 5),
            (std::vector<TSeenNotice>{RowsNotice(MeasurementRowsDeleted, 8, 2), RowsNotice(MeasurementRowsDeleted, 5, 2),
                                      RowsNotice(MeasurementRowsDeleted, 2, 2),
                                      TableNotice(platform::WM_TABLE_DATA_CHANGED, &M),
                                      TableNotice(platform::WM_TABLE_DATA_CHANGED, &N)}));
  for (size_t i = 5; i < seen.size(); ++i) EXPECT_EQ(seen[i], TableNotice(platform::WM_TABLE_DATA_CHANGED, &O));

  ASSERT_TRUE(M.CopyColumnAsValues(f - 1, "fixed"));
  const int32_t fixed = M.Columns->Count;
  EXPECT_EQ(Values(*M.Columns, fixed, 4), (std::vector<double>{2, 8, 14, 20}));
  platform::DispatchPostedMessages();
  // An exact list, unlike the checks above: adding a copy does not change the columns that the
  // linked table reads, so that table is not announced.
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_COLUMNS_CHANGED, &M),
                                                       TableNotice(platform::WM_ITEM_CHANGED, &M),
                                                       TableNotice(platform::WM_TABLE_DATA_CHANGED, &M)}));

  // The run becomes the earlier run; a new one is measured.
  PreviousMeasurements()->Add(CopyOfRun());
  ClearGlobalMeasurement();
  AddPoint(1, {-1});
  AddPoint(2, {-2});
  for (TTable* t : {&M, &N}) t->Columns->UpdateRowCount(2);
  tMeasureColl* earlier = PreviousMeasurements()->Measurement(0);
  // Here too -1000 marks a missing value, as -1 and -2 are readings of the second run.
  auto cell = [](TColumnCollection& cols, int32_t position, int32_t row, tMeasureColl* run, int32_t index) {
    uint8_t status = 99;
    const double v = cols.Value(position, row, status, run, index, CurrentTimeBase);
    return status == ValueStatus::Valid ? v : -1000;
  };
  auto column = [&](TColumnCollection& cols, int32_t position, int32_t rows, tMeasureColl* run, int32_t index) {
    std::vector<double> out;
    for (int32_t r = 1; r <= rows; ++r) out.push_back(cell(cols, position, r, run, index));
    return out;
  };
  EXPECT_EQ(column(*M.Columns, 1, 4, earlier, 0), (std::vector<double>{4, 9, 5, 6}));
  EXPECT_EQ(column(*M.Columns, ms, 4, earlier, 0), (std::vector<double>{1, 4, 7, 10}));
  EXPECT_EQ(column(*M.Columns, l, 4, earlier, 0), (std::vector<double>{4, 9, 5, 6}));
  EXPECT_EQ(column(*M.Columns, f, 4, earlier, 0), (std::vector<double>{2, 8, 14, 20}));
  EXPECT_EQ(column(*M.Columns, fixed, 4, earlier, 0), (std::vector<double>{2, 8, 14, 20}));
  EXPECT_EQ(column(*N.Columns, typed, 4, earlier, 0), (std::vector<double>{104, 109, 105, 106}));
  // A linked column passes the run on to its source, so the reading table can show the earlier run
  // although it has no measured columns itself.
  EXPECT_EQ(column(*O.Columns, lf, 4, earlier, 0), (std::vector<double>{2, 8, 14, 20}));
  EXPECT_EQ(column(*O.Columns, g, 4, earlier, 0), (std::vector<double>{6, 17, 19, 26}));

  EXPECT_EQ(column(*M.Columns, ms, 2, CurrentMeasurement(), -1), (std::vector<double>{-1, -2}));
  EXPECT_EQ(column(*M.Columns, f, 2, CurrentMeasurement(), -1), (std::vector<double>{-2, -4}));
  // Copied and typed values belong to the row rather than to the run, so the new points in rows 1
  // and 2 stand beside 2 and 8 from before.
  EXPECT_EQ(column(*M.Columns, fixed, 2, CurrentMeasurement(), -1), (std::vector<double>{2, 8}));
  EXPECT_EQ(column(*N.Columns, typed, 2, CurrentMeasurement(), -1), (std::vector<double>{104, 109}));
  EXPECT_EQ(column(*O.Columns, ll, 4, CurrentMeasurement(), -1), (std::vector<double>{4, 9, 5, 6}));
  // Rows 1 and 2 give -2+4 and -4+9. In rows 3 and 4 the typed value is still there, but the new
  // run has no reading, so the sum fails.
  EXPECT_EQ(column(*O.Columns, g, 4, CurrentMeasurement(), -1), (std::vector<double>{2, 5, -1000, -1000}));
}

// A table with its own rows edited, sorted, thinned and opened up while another table reads it
// through links: the reader follows each step.
TEST_F(TableDataTest, EditsOfATableWithItsOwnRowsReachTheTablesLinkedToIt) {
  auto o = std::make_unique<TColumnCollection>(10, 10, 6);
  const int32_t a = AddValueList(*o, "a", {4, 1, 6, 2, 5, 3});
  const int32_t fa = AddFormula(*o, "fa", "a*10");
  TTable& O = NewTable("O", std::move(o));
  auto p = std::make_unique<TColumnCollection>(10, 10, 6);
  Add(*p, Column("la", Source(ChanKind::TableValues, 0, "a")));
  Add(*p, Column("lfa", Source(ChanKind::TableFormula, 0, "fa")));
  // Both links lead to the same source row, which makes this 11 times a. A link that lagged behind
  // after an edit would show up as a wrong multiple.
  const int32_t h = AddFormula(*p, "h", "la+lfa");
  TTable& P = NewTable("P", std::move(p));
  Acts.Tables.ResolveColumnLinks();
  platform::DispatchPostedMessages();
  EXPECT_EQ(Values(*P.Columns, h, 6), (std::vector<double>{44, 11, 66, 22, 55, 33}));
  Window().Take();
  // Both tables redrawn, and nothing else; a table may hear of it more than once.
  auto seenBoth = [&] {
    platform::DispatchPostedMessages();
    std::set<TObject*> tables;
    for (const TSeenNotice& n : Window().Take()) {
      EXPECT_EQ(n.Msg, platform::WM_TABLE_DATA_CHANGED);
      tables.insert(n.Table);
    }
    EXPECT_EQ(tables, (std::set<TObject*>{&O, &P}));
  };

  O.SetValue(a, 2, ValueStatus::Valid, 7.0, true);
  EXPECT_EQ(Values(*P.Columns, h, 6), (std::vector<double>{44, 77, 66, 22, 55, 33}));
  seenBoth();

  O.SortRows(a, false, CurrentMeasurement());
  EXPECT_EQ(Values(*O.Columns, a, 6), (std::vector<double>{7, 6, 5, 4, 3, 2}));
  EXPECT_EQ(Values(*O.Columns, fa, 6), (std::vector<double>{70, 60, 50, 40, 30, 20}));
  EXPECT_EQ(Values(*P.Columns, h, 6), (std::vector<double>{77, 66, 55, 44, 33, 22}));
  seenBoth();

  // With RemoveSelected true the odd rows go, leaving 6, 4 and 2 at the top. The row count stays
  // 6, and the freed rows read as empty through the links as well.
  O.DeleteRows(1, 6, 2, true);  // rows 1, 3 and 5 go
  EXPECT_EQ(Values(*O.Columns, a, 6), (std::vector<double>{6, 4, 2, -1, -1, -1}));
  EXPECT_EQ(Values(*P.Columns, h, 6), (std::vector<double>{66, 44, 22, -1, -1, -1}));
  seenBoth();

  // Opens an empty row at 2 and moves 4 and 2 down. The sum over the empty row has no value, not
  // 0.
  O.InsertRows(2, 1);
  EXPECT_EQ(Values(*O.Columns, a, 6), (std::vector<double>{6, -1, 4, 2, -1, -1}));
  EXPECT_EQ(Values(*P.Columns, h, 6), (std::vector<double>{66, -1, 44, 22, -1, -1}));
  seenBoth();
}

// Covers three smaller operations: reading and removing the stored background series, deciding
// whether a column has anything to draw, and inserting rows in both kinds of table.
TEST_F(TableDataTest, BackgroundSeriesRowsAndPoints) {
  auto own = std::make_unique<TColumnCollection>(10, 10, 3);
  const int32_t x = AddValueList(*own, "x", {1, NaN, 3}, AxisX);
  const int32_t y = AddValueList(*own, "y", {NaN, NaN, 4});
  TTable& O = NewTable("O", std::move(own));
  O.Columns->HasOld = true;
  O.Columns->OldXValues->SetValue(1, ValueStatus::Valid, 2.0);
  O.Columns->OldXScale = 1000.0;
  uint8_t status = 0;
  double value = 0.0;
  // The stored 2.0 is multiplied by OldXScale: 2.0 * 1000 = 2000. The two reads after it must
  // report NoValue and Invalid, which callers can tell apart.
  O.BackgroundValue(1, 1, status, value);
  EXPECT_EQ(status, ValueStatus::Valid);
  EXPECT_EQ(value, 2000.0);
  O.BackgroundValue(2, 1, status, value);
  EXPECT_EQ(status, ValueStatus::NoValue);
  O.BackgroundValue(3, 1, status, value);
  EXPECT_EQ(status, ValueStatus::Invalid);
  Window().Take();
  O.Columns->OldXLabel = "old";
  O.DeleteBackgroundGraph();
  EXPECT_FALSE(O.Columns->HasOld);
  EXPECT_EQ(O.Columns->OldXValues->Count, 0);
  EXPECT_EQ(O.Columns->OldXLabel, "");
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_ITEM_CHANGED, &O)}));

  // A point needs a valid x and a valid y in the same row. Row 3 with 3 and 4 is the sole such
  // pair, so invalidating its y leaves the table without points.
  EXPECT_TRUE(O.ColumnHasPoints(y));
  EXPECT_TRUE(O.HasPoints());
  O.Columns->Column(y - 1)->Values->SetValue(3, ValueStatus::Invalid, 0.0);
  EXPECT_FALSE(O.ColumnHasPoints(y));
  EXPECT_FALSE(O.HasPoints());
  // With this role changed the table has no x column left, so the valid 1 and 3 make no points.
  O.Columns->Column(x - 1)->AxisRole = AxisY1;
  EXPECT_FALSE(O.ColumnHasPoints(x));

  // A count of 0 is accepted and announces nothing.
  O.InsertRows(1, 0);
  EXPECT_TRUE(Window().Take().empty());
  // The two new rows push the 1 down to row 3; what stood below it now lies past the table's three
  // rows.
  O.InsertRows(1, 2);
  EXPECT_EQ(Values(*O.Columns, x, 3), (std::vector<double>{-1, -1, 1}));
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{TableNotice(platform::WM_TABLE_DATA_CHANGED, &O)}));

  TTable& M = FollowingTable(2);
  Window().Take();
  // In a following table the rows are inserted into the run, so the window hears of it from the
  // run and gets no separate table notice. The row count grows from 2 to 3, unlike that of a table
  // with its own rows.
  M.InsertRows(2, 1);
  EXPECT_EQ(Window().Take(), (std::vector<TSeenNotice>{RowsNotice(MeasurementRowsInserted, 2, 1)}));
  EXPECT_EQ(M.Columns->RowCount(), 3);
  EXPECT_EQ(Values(*M.Columns, 1, 3), (std::vector<double>{1, -1, 2}));
}

}  // namespace
