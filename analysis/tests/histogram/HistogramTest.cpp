// The histogram window's checks, bounds, graph range and new table.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/histogram/model/HistogramModel.h"
#include "analysis/tests/AnalysisFixture.h"
#include "analysis/window/model/ColumnView.h"
#include "data/processes/FilterProcess.h"
#include "data/tests/tables/TablesFixture.h"
#include "foundation/text/LanguageFile.h"

namespace {

TEST(HistogramInput, ChecksWithTheirKeysAndEdits) {
  struct Case {
    const char *Lower, *Upper, *Bins;
    THistogramInput Result;
    const char* Key;
    int32_t Edit;
  };
  const Case cases[] = {
      {"a", "1", "5", THistogramInput::BadLower, "BadLowerBoundary", 1},
      {"0", "b", "5", THistogramInput::BadUpper, "BadUpperBoundary", 2},
      {"1", "1", "5", THistogramInput::UpperNotGreater, "UpperMustBeGreater", 2},
      {"2", "1", "5", THistogramInput::UpperNotGreater, "UpperMustBeGreater", 2},
      {"0", "1", "0", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "2.5", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "50001", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "99999999999", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "99999999999999999999999", THistogramInput::BadBins, "BadNumberOfBin", 3},
      {"0", "1", "1", THistogramInput::Ok, "", 0},
      {"-1.5", "1e3", "50000", THistogramInput::Ok, "", 0},
  };
  for (const Case& c : cases) {
    const THistogramCheck r = CheckHistogramInput(c.Lower, c.Upper, c.Bins);
    EXPECT_EQ(r.Result, c.Result) << c.Lower << " " << c.Upper << " " << c.Bins;
    EXPECT_EQ(r.Key, c.Key) << c.Bins;
    EXPECT_EQ(r.Edit, c.Edit) << c.Bins;
  }
  const THistogramCheck ok = CheckHistogramInput("-1.5", "1e3", "50000");
  EXPECT_EQ(ok.Low, -1.5);
  EXPECT_EQ(ok.High, 1000);
  EXPECT_EQ(ok.Bins, 50000);
}

class HistogramTest : public TablesFixture {
protected:
  TTable& Values(const std::vector<double>& x, const std::vector<double>& y, int32_t Decimals) {
    auto cols = std::make_unique<TColumnCollection>(10, 10, static_cast<int32_t>(x.size()));
    AddValueList(*cols, "t", x, AxisX);
    const int32_t p = AddValueList(*cols, "h", y);
    cols->Column(p - 1)->Decimals = Decimals;
    cols->Column(p - 1)->Minimum = -5;
    cols->Column(p - 1)->Maximum = 50;
    return NewTable("H" + std::to_string(++made_), std::move(cols));
  }
  int made_ = 0;
};

TEST_F(HistogramTest, BoundsFromTheCountedRowsAndTheColumnsDecimals) {
  struct Case {
    std::vector<double> Y;
    int32_t Decimals;
    TViewWindow X, YView;
    const char *Low, *High;
  };
  const Case cases[] = {
      {{1.234, 2.5}, 2, {}, {}, "1.22", "2.50"},
      {{1.4, 7.2}, 0, {}, {}, "0", "8"},
      {{1230.1, 1234.5}, 1, {}, {}, "1230.1", "1234.5"},
      {{NAN, NAN}, 1, {}, {}, "-5.0", "50.0"},
      // An x view does not narrow the bounds: every row with a value counts.
      {{3, 9}, 0, {5, 6}, {}, "3", "9"},
      // A y view does.
      {{3, 9, 20}, 0, {}, {0, 10}, "3", "9"},
  };
  for (const Case& c : cases) {
    std::vector<double> x;
    for (size_t i = 0; i < c.Y.size(); ++i) x.push_back(static_cast<double>(i));
    TTable& t = Values(x, c.Y, c.Decimals);
    const THistogramBounds b = HistogramBounds(TColumnView(t, 2, c.X, c.YView, {}));
    EXPECT_EQ(BoundText(b.Low, c.Decimals), c.Low) << c.Y[0];
    EXPECT_EQ(BoundText(b.High, c.Decimals), c.High) << c.Y[0];
  }
}

TEST_F(HistogramTest, CountsGraphAndTheNewTableThatFollowsTheData) {
  TTable& t = Values({1, 2, 3, 4, 5, 6, 7}, {0, 2, 2, 4, 10, 9.9, 11}, 1);
  const TColumnView view(t, 2, {}, {}, {});
  thistogram h;
  std::string failure;
  ASSERT_TRUE(RunHistogram(view, h, 0, 10, 5, failure)) << failure;
  ASSERT_EQ(h.OutputCount(), 5);
  // Centres 1, 3, 5, 7, 9; 2 counts in the bin above its edge, 10 in the last, 11 nowhere.
  const double centres[] = {1, 3, 5, 7, 9}, counts[] = {1, 2, 1, 0, 2};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(h.OutputX.Value(i), centres[i - 1]);
    EXPECT_EQ(h.OutputY.Value(i), counts[i - 1]);
  }
  const TDataRange range = HistogramGraphRange(h, 0, 10, 5, false);
  EXPECT_LE(range.XMin, -0.1);
  EXPECT_GE(range.XMax, 10.1);
  EXPECT_EQ(range.YMin, 0);
  EXPECT_EQ(HistogramGraphRange(h, 0, 10, 5, true).YMax, 100);

  Window().Take();
  ASSERT_EQ(AddHistogramTable(t, 2, h, range, true), TResultStatus::Done);
  TTable* made = nullptr;
  for (int32_t i = 0; i < Acts.Tables.Count; ++i)
    if (Acts.Tables.Table(i)->Name() == LstrByNameFmt("HistogramOf", "h")) made = Acts.Tables.Table(i);
  ASSERT_TRUE(made);
  TColumnCollection& cols = *made->Columns;
  ASSERT_EQ(cols.Count, 3);
  // The link names the data column by its position.
  EXPECT_EQ(cols.Column(1)->Source->Number, 2);
  EXPECT_EQ(cols.Column(1)->Kind(), ChanKind::TableValues);
  EXPECT_EQ(cols.Column(2)->Name, LstrByName("Number"));
  EXPECT_EQ(cols.Column(2)->LineKind, 4);
  for (int32_t r = 1; r <= 5; ++r) {
    EXPECT_EQ(ValueOf(cols, 1, r), centres[r - 1]) << r;
    EXPECT_EQ(ValueOf(cols, 3, r), counts[r - 1]) << r;
  }
  // The source keeps its rows; the new table holds them (and would hold more bins).
  EXPECT_EQ(t.Columns->RowCount(), 7);
  EXPECT_EQ(cols.RowCount(), 7);
  // A changed value is counted anew.
  t.SetValue(2, 7, 0, 5.5, true);
  EXPECT_EQ(ValueOf(cols, 3, 3), 2);
}

// A table that follows the measurement: the new table shows every bin, leaves the run as it is,
// and goes on counting as the run grows; over a sensor column and over a formula column.
TEST_F(HistogramTest, ANewTableOverTheRunShowsEveryBinAndFollowsTheRun) {
  const int32_t channel = AddSensorChannel(1);
  ASSERT_GE(channel, 0);
  KnowSensor(1, "s1", "cm");
  auto cols = std::make_unique<TColumnCollection>(10, 10, -1);
  AddMeasured(*cols, "t", 0, AxisX);
  AddMeasured(*cols, "s1", 1);
  AddFormula(*cols, "f", "2*s1");
  TTable& t = NewTable("R", std::move(cols));
  auto runShape = [&] {
    std::vector<std::vector<double>> shape;
    for (int32_t ch = 0; ch < Run().Count; ++ch) {
      std::vector<double> values;
      for (int32_t r = 1; r <= Run().Channel(ch)->Count; ++r) {
        uint8_t status = 0;
        values.push_back(Run().GetValue(ch, r, status));
      }
      shape.push_back(values);
    }
    return shape;
  };
  auto grow = [&](int32_t From, int32_t To) {
    for (int32_t i = From; i < To; ++i) AddPoint(i, {double(i % 10)});
    for (int32_t i = 0; i < Acts.Tables.Count; ++i) Acts.Tables.Table(i)->Columns->UpdateRowCount(Run().RowCount());
  };
  // Both made before the run: no points yet.
  std::vector<TTable*> made;
  for (const int32_t data : {2, 3}) {
    thistogram h;
    std::string failure;
    ASSERT_TRUE(RunHistogram(TColumnView(t, data, {}, {}, {}), h, 0, 20, 20, failure)) << failure;
    const auto before = runShape();
    ASSERT_EQ(AddHistogramTable(t, data, h, HistogramGraphRange(h, 0, 20, 20, true), false), TResultStatus::Done);
    EXPECT_EQ(runShape(), before);
    const std::string name = LstrByNameFmt("HistogramOf", t.Column(data - 1)->Name);
    for (int32_t i = 0; i < Acts.Tables.Count; ++i)
      if (Acts.Tables.Table(i)->Name() == name) made.push_back(Acts.Tables.Table(i));
    ASSERT_EQ(made.size(), static_cast<size_t>(data - 1));
    ASSERT_EQ(made.back()->Columns->Count, 3);
    EXPECT_EQ(made.back()->Columns->RowCount(), 20);
  }
  // The run grows to 10, then 30 rows; the counts follow it, and the run keeps its rows.
  for (const int32_t rows : {10, 30}) {
    grow(Run().RowCount(), rows);
    const auto shape = runShape();
    EXPECT_EQ(shape[0].size(), static_cast<size_t>(rows));
    for (const int32_t data : {2, 3}) {
      TColumnCollection& counts = *made[static_cast<size_t>(data - 2)]->Columns;
      EXPECT_EQ(counts.RowCount(), std::max(rows, 20));
      thistogram alone;
      std::string failure;
      ASSERT_TRUE(RunHistogram(TColumnView(t, data, {}, {}, {}), alone, 0, 20, 20, failure)) << failure;
      for (int32_t r = 1; r <= 20; ++r) EXPECT_EQ(ValueOf(counts, 3, r), alone.OutputY.Value(r)) << data << " " << rows << " " << r;
      // Past the run the data column reads nothing.
      uint8_t status = 0;
      counts.Value(2, rows + 1, status, CurrentMeasurement(), -1, CurrentTimeBase);
      EXPECT_NE(status, ValueStatus::Valid);
    }
    EXPECT_EQ(runShape(), shape);
  }
}

}  // namespace
