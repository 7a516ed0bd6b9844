// A table that follows a simulated run of a distance sensor, with derivative, spline, integral,
// running-sum, smoothed-difference and histogram formula columns, as the program's panes use
// it: points arrive one by one, values are edited, rows deleted, a column renamed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/tables/DerivedColumns.h"
#include "data/tests/tables/TableFixture.h"

namespace {

struct TReferenceStatistics {
  int32_t Count;
  double Mean, StdDevPopulation, StdDevSample, Sum, SumOfSquares, Minimum, Maximum;
};
#include "data/tests/reference/TableStatisticsReference.inc"

constexpr int32_t Points = 200;

double Distance(int k) {
  const double t = 0.1 * k;
  return 2 * t * t + 0.05 * std::sin(13 * t);
}

// Positions in the table.
enum : int32_t { T = 1, S, V, SP, I, TOTAL, SD, H };

class DistanceOverTimeTest : public TableFixture {
protected:
  void SetUp() override {
    TableFixture::SetUp();
    Activity.Options.TimeUnit = 1;  // seconds
    channel = AddSensorChannel(1);
  }

  // The table as the activity defines it.
  std::unique_ptr<TColumnCollection> MakeTable() {
    auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "s", 1);
    AddFormula(*cols, "v", "derivative(s)");
    AddFormula(*cols, "sp", "spline(s;0.5)");
    AddFormula(*cols, "i", "integral(s;0)");
    AddFormula(*cols, "total", "sum(s)");
    AddFormula(*cols, "sd", "d(s)");
    AddFormula(*cols, "h", "histogram(s;0;800;10)");
    return cols;
  }

  // Derived columns of derived columns, over the same run.
  std::unique_ptr<TColumnCollection> MakeChainedTable() {
    auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
    AddMeasured(*cols, "t", 0, AxisX);
    AddMeasured(*cols, "s", 1);
    AddFormula(*cols, "a2", "derivative2(s)");
    AddFormula(*cols, "fl", "filter(s;3)");
    AddFormula(*cols, "df", "delta(s;1)+row");
    AddFormula(*cols, "dv", "derivative(s)");
    AddFormula(*cols, "sdv", "sum(dv)");
    AddFormula(*cols, "idv", "integral(dv;1)");
    return cols;
  }

  static void Measure(int from, int to) {
    for (int k = from; k <= to; ++k) AddPoint(0.1 * k, {Distance(k)});
  }

  // Every cell of a table computed afresh over the current run.
  template <class Make>
  std::unique_ptr<TColumnCollection> Fresh(Make make) {
    auto cols = make();
    cols->UpdateRowCount(CurrentMeasurement()->RowCount());
    return cols;
  }

  static void ExpectSameCells(TColumnCollection& a, TColumnCollection& b) {
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (int32_t p = 1; p <= a.Count; ++p)
      for (int32_t r = 1; r <= a.RowCount(); ++r) {
        const TCell x = Cell(a, p, r), y = Cell(b, p, r);
        ASSERT_EQ(x.Status, y.Status) << "position " << p << " row " << r;
        ASSERT_EQ(std::memcmp(&x.Value, &y.Value, sizeof x.Value), 0)
            << "position " << p << " row " << r << ": " << x.Value << " " << y.Value;
      }
  }

  int32_t channel = 0;
};

TEST_F(DistanceOverTimeTest, FollowsTheRunExactly) {
  auto cols = MakeTable();
  auto chained = MakeChainedTable();
  for (int k = 1; k <= Points; ++k) {
    Measure(k, k);
    cols->UpdateRowCount(k);
    chained->UpdateRowCount(k);
    // The table pane shows the newest row; now and then the diagram reads everything.
    for (int32_t p = 1; p <= 8; ++p) {
      Cell(*cols, p, k);
      Cell(*chained, p, k);
    }
    if (k % 40 == 0 || k == 7) {
      ReadAll(*cols);
      ReadAll(*chained);
    }
    if (k == 150) {
      uint8_t status = 9;
      cols->ValueAtX(SP, 10.05, status);
      EXPECT_EQ(status, ValueStatus::Valid);
    }
  }
  ExpectSameCells(*cols, *Fresh([&] { return MakeTable(); }));
  ExpectSameCells(*chained, *Fresh([&] { return MakeChainedTable(); }));

  // Independent of both ways: the running sum, the smoothed difference, the histogram, the
  // integral of the measured points.
  double sum = 0;
  for (int k = 1; k <= Points; ++k) {
    sum += Distance(k);
    EXPECT_EQ(ValueOf(*cols, TOTAL, k), sum);
  }
  EXPECT_EQ(ValueOf(*cols, SD, 10),
            (Distance(11) - Distance(9)) * 0.1 + (Distance(12) - Distance(8)) * 0.2);
  EXPECT_EQ(Cell(*cols, SD, 2).Status, ValueStatus::Invalid);
  EXPECT_EQ(Cell(*cols, SD, Points).Status, ValueStatus::Invalid);
  double counted = 0;
  for (int bin = 1; bin <= 10; ++bin) counted += ValueOf(*cols, H, bin);
  EXPECT_EQ(counted, Points - 1);  // 800.03 lies above the last bin
  EXPECT_EQ(Cell(*cols, H, 11).Status, ValueStatus::Invalid);  // beyond the bins: empty, as a cell invalid
  tintegral integral;
  for (int k = 1; k <= Points; ++k) integral.AddPointForRow(k, 0.1 * k, Distance(k));
  integral.Calculate(0, 0, 0);
  EXPECT_EQ(ValueOf(*cols, I, Points), integral.ResultForRow(Points));
  EXPECT_NEAR(ValueOf(*cols, V, 100), 4 * 10.0, 0.2);  // 4 t, and the wobble seen two points apart
}

TEST_F(DistanceOverTimeTest, AnEditRecomputesExactlyWhatDependsOnIt) {
  Measure(1, Points);
  auto cols = MakeTable();
  cols->UpdateRowCount(Points);
  ReadAll(*cols);

  // The main window's answer to a value set in the measurement.
  CurrentMeasurement()->SetValue(channel, 50, ValueStatus::Valid, 12.5);
  cols->ChannelChanged(50, channel);
  for (int32_t p : {V, SP, I, TOTAL, H}) EXPECT_EQ(cols->Column(p - 1)->Values->Count, 0) << p;
  EXPECT_EQ(Uncomputed(*cols, SD, Points), (std::vector<int32_t>{48, 49, 51, 52}));
  const uint64_t before = FormulaCellsComputed();
  ReadAll(*cols);
  EXPECT_EQ(FormulaCellsComputed() - before, 5u * Points + 4u);
  ExpectSameCells(*cols, *Fresh([&] { return MakeTable(); }));

  // Reading again computes nothing.
  const uint64_t read = FormulaCellsComputed();
  ReadAll(*cols);
  EXPECT_EQ(FormulaCellsComputed(), read);
}

TEST_F(DistanceOverTimeTest, ANewPointComputesOnlyWhatItReaches) {
  Measure(1, Points);
  auto cols = MakeTable();
  cols->UpdateRowCount(Points);
  ReadAll(*cols);

  Measure(Points + 1, Points + 1);
  EXPECT_TRUE(cols->UpdateRowCount(Points + 1));
  const uint64_t before = FormulaCellsComputed();
  ReadAll(*cols);
  // Derivative from the old last but one row, integral and sum the new row, the smoothed
  // difference the two rows before it and itself; spline and histogram change as a whole.
  EXPECT_EQ(FormulaCellsComputed() - before, 3u + (Points + 1) + 1u + 1u + 3u + (Points + 1));
  ExpectSameCells(*cols, *Fresh([&] { return MakeTable(); }));

  // The filter of half-width 3 from the first row whose window reaches the new one; the second
  // derivative from the old last row, the forward difference from the row before the new one,
  // the derivative and its sum from the old last but one; the integral of the derivative,
  // whose old points changed, as a whole.
  auto chained = MakeChainedTable();
  chained->UpdateRowCount(Points + 1);
  ReadAll(*chained);
  Measure(Points + 2, Points + 2);
  EXPECT_TRUE(chained->UpdateRowCount(Points + 2));
  const uint64_t chainedBefore = FormulaCellsComputed();
  ReadAll(*chained);
  EXPECT_EQ(FormulaCellsComputed() - chainedBefore, 2u + 4u + 2u + 3u + 3u + (Points + 2));
  ExpectSameCells(*chained, *Fresh([&] { return MakeChainedTable(); }));
}

TEST_F(DistanceOverTimeTest, DeletedRowsLeaveUndoRecords) {
  Measure(1, Points);
  auto cols = MakeTable();
  cols->UpdateRowCount(Points);
  ReadAll(*cols);
  // The measurement deletes and announces; the main window passes it on.
  CurrentMeasurement()->DeleteRows(10, 3);
  cols->DeleteRows(10, 3);
  ASSERT_EQ(cols->UndoRows.size(), 3u);
  EXPECT_EQ(cols->UndoRows[0].Row, 10);
  EXPECT_EQ(cols->UndoRows[2].Row, 12);
  EXPECT_EQ(cols->RowCount(), Points - 3);
  EXPECT_EQ(ValueOf(*cols, S, 10), Distance(13));
  ExpectSameCells(*cols, *Fresh([&] { return MakeTable(); }));
}

TEST_F(DistanceOverTimeTest, ARenameRewritesTheFormulaTexts) {
  Measure(1, 20);
  auto cols = MakeTable();
  cols->UpdateRowCount(20);
  const double v = ValueOf(*cols, V, 10);
  cols->RenameColumn(cols->Column(S - 1), "distance (m)");
  EXPECT_EQ(cols->Column(V - 1)->Source->Name, "derivative([distance (m)])");
  EXPECT_EQ(cols->Column(H - 1)->Source->Name, "histogram([distance (m)];0;800;10)");
  EXPECT_EQ(cols->Column(SD - 1)->Source->Name, "d([distance (m)])");
  EXPECT_EQ(cols->FindBadFormula(true), -1);
  EXPECT_EQ(ValueOf(*cols, V, 10), v);
}

TEST_F(DistanceOverTimeTest, StatisticsMatchTheReference) {
  Measure(1, Points);
  auto cols = MakeTable();
  cols->UpdateRowCount(Points);
  for (auto [position, reference] : {std::pair{S, DistanceStatistics}, std::pair{TOTAL, RunningSumStatistics}}) {
    TColumnStatistics s;
    cols->ColumnStatistics(position, CurrentMeasurement(), -1, nullptr, s);
    const TReferenceStatistics& r = reference;
    auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)); };
    EXPECT_EQ(+s.Count, r.Count);
    near(s.Mean, r.Mean);
    near(s.StdDevPopulation, r.StdDevPopulation);
    near(s.StdDevSample, r.StdDevSample);
    near(s.Sum, r.Sum);
    near(s.SumOfSquares, r.SumOfSquares);
    EXPECT_EQ(+s.Minimum, r.Minimum);
    EXPECT_EQ(+s.Maximum, r.Maximum);
  }
}

TEST_F(DistanceOverTimeTest, ASplineOverMoreThan160RowsIsDrawnPointByPoint) {
  Measure(1, 160);
  auto cols = MakeTable();
  cols->UpdateRowCount(160);
  uint8_t status = 9;
  const double at = cols->ValueAtX(SP, 5.05, status);
  EXPECT_EQ(status, ValueStatus::Valid);
  uint8_t direct = 0;
  EXPECT_EQ(at, SplineValueAtX(*cols, S, 5.05, 0.5, direct, CurrentMeasurement(), -1));
  EXPECT_TRUE(cols->Column(SP - 1)->IsContinuousFormula());

  Measure(161, 161);
  cols->UpdateRowCount(161);
  cols->ValueAtX(SP, 5.05, status);
  EXPECT_EQ(status, ValueStatus::Invalid);
  EXPECT_FALSE(cols->Column(SP - 1)->IsContinuousFormula());
  // Point by point, the cells are still there.
  EXPECT_EQ(Cell(*cols, SP, 100).Status, ValueStatus::Valid);
}

}  // namespace
