// Several operations in a row on tables, each followed by a comparison of every cell (and every
// column's statistics) with the same table computed afresh: a kept value that should have been
// thrown away shows up as a difference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/tests/tables/TableFixture.h"

namespace {

class ColumnSetOpsScenarioTest : public TableFixture {
protected:
  struct TSnapshot {
    std::vector<TCell> Cells;
    std::vector<TColumnStatistics> Stats;
  };

  // Cells are stored position after position with the rows running inside, and ExpectFresh walks
  // them in that same order. Reading is not neutral: it makes the table compute and keep whatever
  // was not there yet.
  static TSnapshot Read(TColumnCollection& cols) {
    TSnapshot s;
    for (int32_t p = 1; p <= cols.Count; ++p) {
      for (int32_t r = 1; r <= cols.RowCount(); ++r) s.Cells.push_back(Cell(cols, p, r));
      TColumnStatistics stats;
      cols.ColumnStatistics(p, CurrentMeasurement(), -1, nullptr, stats);
      s.Stats.push_back(stats);
    }
    return s;
  }

  // Everything the table keeps is forgotten, so the next reading computes it all again.
  static void ForgetAll(TColumnCollection& cols) {
    // Processes are reset for each column, but values are cleared in formula columns only. The
    // numbers of a value list are the data itself and could not be computed again.
    for (int32_t i = 0; i < cols.Count; ++i) {
      TColumnType& c = *cols.Column(i);
      c.ResetProcesses();
      if (c.Kind() == ChanKind::Formula) {
        c.Values->Clear();
        c.ForgetComputedRows();
      }
    }
  }

  // What the table answers now equals what it answers computed afresh.
  static void ExpectFresh(TColumnCollection& cols, const std::string& step) {
    // The kept state has to be read before ForgetAll, or both snapshots would be fresh and the
    // comparison would prove nothing.
    const TSnapshot kept = Read(cols);
    ForgetAll(cols);
    const TSnapshot fresh = Read(cols);
    size_t k = 0;
    for (int32_t p = 1; p <= cols.Count; ++p)
      for (int32_t r = 1; r <= cols.RowCount(); ++r, ++k) {
        const TCell& a = kept.Cells[k];
        const TCell& b = fresh.Cells[k];
        // Compared bit by bit without a tolerance. A NaN equals the same NaN this way, which ==
        // would deny, and a result that differs only in the last digit still fails.
        EXPECT_TRUE(a.Status == b.Status && std::memcmp(&a.Value, &b.Value, sizeof a.Value) == 0)
            << step << ": position " << p << " row " << r << ": kept " << int(a.Status) << "/" << a.Value
            << ", fresh " << int(b.Status) << "/" << b.Value;
      }
    for (int32_t p = 1; p <= cols.Count; ++p) {
      const TColumnStatistics &a = kept.Stats[static_cast<size_t>(p) - 1], &b = fresh.Stats[static_cast<size_t>(p) - 1];
      const int32_t keptCount = a.Count, freshCount = b.Count;
      // The whole record is compared, so a difference in a member other than the count also fails,
      // even when the message shows two equal counts.
      EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0)
          << step << ": statistics of " << cols.Column(p - 1)->Name << " at " << p << ": kept count " << keptCount << ", fresh count "
          << freshCount;
    }
  }

  // Some cells only, as a pane showing part of the table reads them.
  static void ReadSome(TColumnCollection& cols, int32_t from, int32_t to) {
    // The cells are thrown away; what matters is that these rows are now computed and kept while
    // others may not be. Such a half-filled state is where an outdated value can survive.
    for (int32_t p = 1; p <= cols.Count; ++p)
      for (int32_t r = from; r <= to; ++r) Cell(cols, p, r);
  }
};

// A parabola with a ripple: it falls at first and rises later, so differences, derivatives and
// integrals change from row to row and a value kept for the wrong row stands out.
double Wave(int k) { return 0.3 * k * k - 2.0 * k + std::sin(0.7 * k); }

TEST_F(ColumnSetOpsScenarioTest, ATableFollowingTheMeasurementStaysFresh) {
  Activity.Options.TimeUnit = 1;
  const int32_t channel = AddSensorChannel(1);
  auto measure = [](int from, int to) {
    for (int k = from; k <= to; ++k) AddPoint(0.5 * k, {Wave(k)});
  };
  // Two tables, because a table holds at most eight columns and both are filled to that number.
  TColumnCollection a(10, 5, -1), b(10, 5, -1);
  for (TColumnCollection* cols : {&a, &b}) {
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "s", 1);
  }
  // The list has 24 values while at most 20 points are measured before the edits, so typed rows
  // reach beyond the measured ones.
  const int32_t v = AddValueList(a, "v", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
  AddFormula(a, "f", "s*2+v");
  AddFormula(a, "fw", "delta(s;1)");
  // Reads f, which reads s and v, so a change in either has to pass through two levels. In the
  // running sum below, one early row also alters the rows after it.
  AddFormula(a, "sm", "d(f)");
  AddFormula(a, "acc", "sum(f)");
  AddFormula(a, "der", "derivative(s)");
  AddFormula(b, "int", "integral(s;0)");
  AddFormula(b, "sp", "spline(s;0.5)");
  AddFormula(b, "rows", "row*2");
  AddFormula(b, "five", "5");
  AddFormula(b, "der2", "derivative2(s)");
  AddFormula(b, "flt", "filter(s;2)");

  measure(1, 12);
  for (TColumnCollection* cols : {&a, &b}) cols->UpdateRowCount(12);
  ExpectFresh(a, "first points");
  ExpectFresh(b, "first points");

  // Points one by one, with a pane reading only the newest rows in between.
  for (int k = 13; k <= 20; ++k) {
    measure(k, k);
    for (TColumnCollection* cols : {&a, &b}) {
      // The measurement has grown already; this call is how the table learns of it.
      cols->UpdateRowCount(k);
      // Row k - 1 is read again because a form such as derivative(s) can depend on the point after
      // it, which has only now arrived.
      ReadSome(*cols, k - 1, k);
    }
  }
  ExpectFresh(a, "appended");
  ExpectFresh(b, "appended");

  // Rows around row 10 are the last ones read when its measured value changes.
  ReadSome(a, 8, 12);
  CurrentMeasurement()->SetValue(channel, 10, ValueStatus::Valid, 40.0);
  // The value was written to the measurement, not through the tables, so each of them has to be
  // told the row and the channel.
  for (TColumnCollection* cols : {&a, &b}) cols->ChannelChanged(10, channel);
  ExpectFresh(a, "measured value changed");
  ExpectFresh(b, "measured value changed");

  ReadSome(a, 1, 5);
  a.SetValueAndPropagate(v, 3, ValueStatus::Valid, -7.0);
  // Row 22 lies beyond the 20 measured rows, where v has a value but s has none.
  a.SetValueAndPropagate(v, 22, ValueStatus::Valid, 70.0);
  ExpectFresh(a, "typed values");

  CurrentMeasurement()->DeleteRows(5, 3);
  // The measurement and the tables delete the same rows, 5 to 7, each on its own. Leaving one out
  // would pair typed values with the wrong points. 20 rows become 17.
  for (TColumnCollection* cols : {&a, &b}) cols->DeleteRows(5, 3);
  ExpectFresh(a, "rows deleted");
  ExpectFresh(b, "rows deleted");

  CurrentMeasurement()->InsertRows(2, 2);
  for (TColumnCollection* cols : {&a, &b}) cols->InsertRows(2, 2);
  ExpectFresh(a, "rows inserted");
  ExpectFresh(b, "rows inserted");

  ReadSome(a, 15, 19);
  ReadSome(b, 15, 19);
  measure(21, 26);
  // The count is asked for and not taken from k: 20 - 3 + 2 + 6 makes 25 rows, although the last
  // point is number 26.
  for (TColumnCollection* cols : {&a, &b}) cols->UpdateRowCount(CurrentMeasurement()->RowCount());
  ExpectFresh(a, "appended after edits");
  ExpectFresh(b, "appended after edits");
}


TEST_F(ColumnSetOpsScenarioTest, DerivedColumnsOfDerivedColumnsFollowNewPoints) {
  Activity.Options.TimeUnit = 1;
  AddSensorChannel(1);
  AddSensorChannel(2);
  // Now and then a point without a value: it is no point of the processes.
  auto measure = [](int from, int to) {
    // The second channel has no value at k = 3, 10, 17 and so on.
    for (int k = from; k <= to; ++k) AddPoint(0.25 * k, {Wave(k), k % 7 == 3 ? std::nan("") : std::cos(0.3 * k)});
  };
  TColumnCollection a(10, 5, -1), b(10, 5, -1);
  AddMeasured(a, "t", 0, AxisY1);
  AddMeasured(a, "s", 1);
  AddMeasured(a, "u", 2);
  // The term u*0 adds nothing to the number but makes x depend on u as well, so a change in either
  // channel reaches the x axis.
  AddFormula(a, "x", "t*2+u*0");
  a.Column(3)->AxisRole = AxisX;
  // The role was changed directly on the column, so the scales have to be updated before x counts
  // as the x column of the table.
  a.UpdateScales();
  AddFormula(a, "fw", "delta(u;1)");
  AddFormula(a, "acc", "sum(fw)");
  AddFormula(a, "ifw", "integral(fw;2)");
  AddFormula(a, "dd", "derivative(s)+derivative2(u)");

  AddMeasured(b, "t", 0, AxisX);
  AddMeasured(b, "u", 2);
  AddFormula(b, "der", "derivative(u)");
  AddFormula(b, "ider", "integral(der;0)");
  AddFormula(b, "sder", "d(der)");
  // The bezier part is multiplied by 0 only to have it computed along with the histogram. The run
  // ends at 47 points, below the 100 that a Bezier curve takes.
  AddFormula(b, "hist", "histogram(u;-1;1;4)+bezier(u)*0");
  // The end of a chain of three: bwd reads sder, sder reads der, and der reads u.
  AddFormula(b, "bwd", "delta(sder)");
  AddFormula(b, "row", "C1");

  measure(1, 15);
  for (TColumnCollection* cols : {&a, &b}) cols->UpdateRowCount(15);
  ReadSome(a, 1, 15);
  ReadSome(b, 1, 15);
  for (int k = 16; k <= 40; ++k) {
    measure(k, k);
    for (TColumnCollection* cols : {&a, &b}) {
      cols->UpdateRowCount(k);
      ReadSome(*cols, k - 2, k);
    }
    // Compared at 18, 27 and 36 only. ExpectFresh forgets everything and computes it again, so
    // doing it at each point would wipe out an outdated value before it could build up over
    // several points.
    if (k % 9 == 0) {
      ExpectFresh(a, "point " + std::to_string(k));
      ExpectFresh(b, "point " + std::to_string(k));
    }
  }
  // Several points at once.
  measure(41, 47);
  // Seven points arrive with a single notice, so the tables cannot count on growing by one row at
  // a time.
  for (TColumnCollection* cols : {&a, &b}) cols->UpdateRowCount(47);
  ExpectFresh(a, "several points");
  ExpectFresh(b, "several points");
}

// Formulas that read a column in several forms, and filters, in a run growing point by point
// with every row read after each point as a diagram does, then after edits of measured values.
// Table b holds a sequence, which only the general way of appending follows.
TEST_F(ColumnSetOpsScenarioTest, CombinedFormsFollowEveryPointAndEdit) {
  Activity.Options.TimeUnit = 1;
  const int32_t channel = AddSensorChannel(1);
  TColumnCollection a(10, 5, -1), b(10, 5, -1);
  for (TColumnCollection* cols : {&a, &b}) {
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "c", 1);
    AddFormula(*cols, "f", "delta(c)+d(c)");
    AddFormula(*cols, "g", "d(c)+c");
    AddFormula(*cols, "k", "d(g)+delta(g)");
    AddFormula(*cols, "fl", "filter(c;1)+c");
    AddFormula(*cols, "wide", "filter(c;20)");
  }
  // The seven columns above are common to both tables; the eighth is what sets them apart.
  AddFormula(a, "h", "delta(c;1)*c");
  AddFormula(b, "q", "sequence(0;1)");
  for (int k = 1; k <= 60; ++k) {
    AddPoint(0.5 * k, {Wave(k)});
    for (TColumnCollection* cols : {&a, &b}) {
      cols->UpdateRowCount(k);
      // All rows are read, not just the newest, so every append starts from a table that is
      // computed in full.
      ReadSome(*cols, 1, k);
    }
    ExpectFresh(a, "point " + std::to_string(k));
    ExpectFresh(b, "point " + std::to_string(k));
  }
  CurrentMeasurement()->SetValue(channel, 50, ValueStatus::Valid, 400.0);
  // Row 50 of 60 has rows on both sides, so forms that look back and forms that look ahead both
  // have something to correct.
  for (TColumnCollection* cols : {&a, &b}) cols->ChannelChanged(50, channel);
  ExpectFresh(a, "row 50 edited");
  ExpectFresh(b, "row 50 edited");
  // A time that is no longer valid takes the point out of the filters.
  CurrentMeasurement()->SetValue(0, 30, ValueStatus::Invalid, 0.0);
  // Channel 0 is the time and here the x column, so the notice concerns the columns computed over
  // x and not only t.
  for (TColumnCollection* cols : {&a, &b}) cols->ChannelChanged(30, 0);
  ExpectFresh(a, "time of row 30 edited");
  ExpectFresh(b, "time of row 30 edited");
}

TEST_F(ColumnSetOpsScenarioTest, RowsOfALinkedColumnReachTheTablesThatReadIt) {
  TColumnCollection a(10, 5, 6), b(10, 5, 6);
  TableStandIn ta(&a), tb(&b);
  const int32_t v = AddValueList(a, "v", {1, 2, 3, 4, 5, 6});
  AddFormula(a, "w", "v*10");
  // b reads both columns of a.
  const int32_t lv = Add(b, Column("lv", Source(ChanKind::TableValues, 1, "v")));
  const int32_t lw = Add(b, Column("lw", Source(ChanKind::TableFormula, 2, "w")));
  // A link has two halves. SourceObject tells b where to read, and Dependents tells a which
  // columns of b to inform, as a set of positions counted from 0. Without the second half b would
  // keep its old rows.
  b.Column(lv - 1)->Source->SourceObject = &ta;
  b.Column(lw - 1)->Source->SourceObject = &ta;
  a.Column(0)->Dependents->AddSet(TColumnSet().set(static_cast<size_t>(lv - 1)), &tb);
  a.Column(1)->Dependents->AddSet(TColumnSet().set(static_cast<size_t>(lw - 1)), &tb);
  AddFormula(b, "f", "lv+lw");
  AddFormula(b, "g", "sum(lv)");
  ExpectFresh(b, "linked");

  // Only a is told of the change; nothing is called on b, so its columns must have been reached
  // through Dependents.
  a.DeleteRows(2, 1);
  ExpectFresh(b, "rows deleted in the linked table");
  a.InsertRows(1, 2);
  a.SetValueAndPropagate(v, 1, ValueStatus::Valid, 100);
  ExpectFresh(b, "rows inserted in the linked table");
  a.DeleteRowRanges({{2, 1}, {4, 2}});
  ExpectFresh(b, "ranges deleted in the linked table");
  // Messages wait until this call, so the comparisons above held before one was delivered: b's
  // kept values were dropped at once and not by the message.
  platform::DispatchPostedMessages();
  const std::vector<TTableMessage> notices = main_->Take();
  EXPECT_FALSE(notices.empty());
  // The notices name b, the table that reads, and not a, where the edit was made.
  for (const TTableMessage& m : notices) EXPECT_EQ(m, (TTableMessage{platform::WM_TABLE_DATA_CHANGED, &tb}));
}

// Several ranges at once leave the values and the undo records that deleting them one after the
// other leaves.
TEST_F(ColumnSetOpsScenarioTest, RangesDeletedAtOnceAsOneAfterTheOther) {
  const std::vector<std::vector<TRowRange>> cases = {
      {{2, 1}, {4, 2}}, {{1, 3}, {1, 3}}, {{5, 4}}, {{7, 3}, {2, 2}}, {{9, 1}, {20, 2}, {1, 1}}};
  for (const std::vector<TRowRange>& ranges : cases) {
    // Run once with a fixed number of eight rows and once without one.
    for (int32_t fixed : {8, -1}) {
      TColumnCollection once(10, 5, fixed), each(10, 5, fixed);
      for (TColumnCollection* cols : {&once, &each}) {
        cols->CurrentRows = 8;
        AddValueList(*cols, "a", {1, 2, 3, 4, 5, 6, 7, 8});
        // The gap in row 3 and the missing rows 6 to 8 bring cells without a value into the undo
        // records.
        AddValueList(*cols, "b", {10, 20, std::nan(""), 40, 50});
        AddFormula(*cols, "f", "a+b");
      }
      once.DeleteRowRanges(ranges);
      // Each range counts rows as the ranges before it left them: {2, 1} and then {4, 2} take the
      // original rows 2, 5 and 6. Other cases reach past the last row or begin beyond it.
      for (const TRowRange& r : ranges) each.DeleteRows(r.Start, r.Count);
      // Stops here on a difference, since the loop below indexes both lists by the length of the
      // first.
      ASSERT_EQ(once.UndoRows.size(), each.UndoRows.size());
      for (size_t k = 0; k < once.UndoRows.size(); ++k) {
        EXPECT_EQ(once.UndoRows[k].Row, each.UndoRows[k].Row) << k;
        for (int32_t slot = 0; slot < 8; ++slot) {
          const TValueRecord &x = once.UndoRows[k].Slots[slot], &y = each.UndoRows[k].Slots[slot];
          // With == a stored NaN would fail even against itself, so an empty slot has to hold an
          // ordinary number.
          EXPECT_TRUE(x.Status == y.Status && x.Value == y.Value) << "record " << k << " slot " << slot;
        }
      }
      EXPECT_EQ(once.CurrentRows, each.CurrentRows);
      // Row 9 is one beyond the eight rows, so the cells after the end are compared too.
      for (int32_t p = 1; p <= 3; ++p)
        for (int32_t r = 1; r <= 9; ++r) {
          const TCell x = Cell(once, p, r), y = Cell(each, p, r);
          EXPECT_TRUE(x.Status == y.Status && x.Value == y.Value) << "position " << p << " row " << r;
        }
    }
  }
}

}  // namespace
