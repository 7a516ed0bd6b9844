// Formula columns: what each column function computes for a row and as a curve, the check of
// a table's formulas and their translation into another language.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "data/tables/DerivedColumns.h"
#include "platform/rtl/StringList.h"
#include "data/tests/tables/TableFixture.h"
#include "data/tables/TableIdentifiers.h"

namespace {

class FormulaColumnsTest : public TableFixture {
protected:
  // A table of N own rows: x = 0..N-1 (the x column) and y from f.
  std::unique_ptr<TColumnCollection> Table(int n, double (*f)(double)) {
    auto cols = std::make_unique<TColumnCollection>(10, 5, n);
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i) {
      x.push_back(i);
      y.push_back(f(i));
    }
    AddValueList(*cols, "x", x, AxisX);
    AddValueList(*cols, "y", y);
    return cols;
  }
  std::vector<uint8_t> Statuses(TColumnCollection& cols, int32_t p) {
    std::vector<uint8_t> out;
    for (int r = 1; r <= cols.RowCount(); ++r) out.push_back(Cell(cols, p, r).Status);
    return out;
  }
};

TEST_F(FormulaColumnsTest, ANewFormulaThrowsAwayTheCellsOfEveryColumnThatReadsIt) {
  TColumnCollection cols(10, 5, -1);
  AddValueList(cols, "a", {1, 2, 3});
  const int32_t f1 = AddFormula(cols, "f1", "a*2");
  const int32_t f2 = AddFormula(cols, "f2", "f1+1");
  const int32_t f3 = AddFormula(cols, "f3", "f2*10");
  ReadAll(cols);
  EXPECT_EQ(ValueOf(cols, f3, 3), 70.0);
  ASSERT_TRUE(CheckColumnFormula(cols, f1 - 1, "a*3", true));
  for (int32_t row = 1; row <= 3; ++row) {
    EXPECT_EQ(ValueOf(cols, f1, row), 3.0 * row);
    EXPECT_EQ(ValueOf(cols, f2, row), 3.0 * row + 1) << "read directly";
    EXPECT_EQ(ValueOf(cols, f3, row), (3.0 * row + 1) * 10) << "read through f2";
  }
}

TEST_F(FormulaColumnsTest, DifferencesReadTheNeighbouringRows) {
  AddSensorChannel(1);
  for (double v : {1.0, 4.0, 9.0, 16.0}) AddPoint(v, {v * 2});
  TColumnCollection cols(10, 5, -1);
  AddMeasured(cols, "t", 0, AxisX);
  AddMeasured(cols, "s", 1);
  cols.UpdateRowCount(4);
  const int32_t back = AddFormula(cols, "back", "delta(s)");
  const int32_t forward = AddFormula(cols, "fwd", "delta(s;1)");
  const int32_t bad = AddFormula(cols, "bad", "delta(s;2)");
  EXPECT_EQ(Statuses(cols, back), (std::vector<uint8_t>{4, 0, 0, 0}));
  EXPECT_EQ(ValueOf(cols, back, 2), 6.0);
  EXPECT_EQ(Statuses(cols, forward), (std::vector<uint8_t>{0, 0, 0, 4}));
  EXPECT_EQ(ValueOf(cols, forward, 2), 10.0);
  EXPECT_EQ(Statuses(cols, bad), (std::vector<uint8_t>{3, 3, 3, 3}));

  auto list = Table(8, [](double i) { return i + 1; });
  const int32_t smooth = AddFormula(*list, "smooth", "d(y)");
  EXPECT_EQ(Statuses(*list, smooth), (std::vector<uint8_t>{4, 4, 0, 0, 0, 0, 4, 4}));
  for (int r = 3; r <= 6; ++r) EXPECT_DOUBLE_EQ(ValueOf(*list, smooth, r), 1.0);
}

TEST_F(FormulaColumnsTest, RunningSumsSequencesRowsAndCells) {
  TColumnCollection cols(10, 5, 6);
  AddValueList(cols, "v", {1, std::nan(""), 3});
  const int32_t sum = AddFormula(cols, "s", "sum(v)");
  EXPECT_EQ(ValueOf(cols, sum, 1), 1.0);
  EXPECT_EQ(ValueOf(cols, sum, 2), 1.0);
  EXPECT_EQ(ValueOf(cols, sum, 3), 4.0);
  EXPECT_EQ(ValueOf(cols, sum, 6), 4.0);
  // The kept sums follow the values.
  cols.SetValueAndPropagate(1, 2, ValueStatus::Valid, 10);
  EXPECT_EQ(ValueOf(cols, sum, 3), 14.0);
  EXPECT_EQ(ValueOf(cols, sum, 1), 1.0);

  const int32_t seq = AddFormula(cols, "q", "sequence(0;10)");
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(ValueOf(cols, seq, r), 2.0 * (r - 1));
  const int32_t row = AddFormula(cols, "r", "row*2");
  EXPECT_EQ(ValueOf(cols, row, 5), 10.0);
  const int32_t cell = AddFormula(cols, "c", "cell(1;row+2)");
  EXPECT_EQ(ValueOf(cols, cell, 1), 3.0);
  EXPECT_EQ(Cell(cols, cell, 2).Status, ValueStatus::Invalid);  // row 4 is empty
  EXPECT_EQ(Cell(cols, AddFormula(cols, "c9", "cell(9;1)"), 1).Status, ValueStatus::Invalid);
}

// The cell function reads any row: one far beyond the row limit costs neither an evaluation nor
// a kept sum for every row on the way.
TEST_F(FormulaColumnsTest, ARowFarBeyondTheTableIsReadWithoutWalkingThere) {
  TColumnCollection cols(10, 5, 3);
  Add(cols, Column("r", Source(ChanKind::RowNumber)));
  const int32_t own = AddFormula(cols, "own", "cell(1;row)+1");
  const int32_t sum = AddFormula(cols, "s", "sum(r)");
  const uint64_t before = FormulaCellsComputed();
  Cell(cols, AddFormula(cols, "far", "cell(2;3000000)"), 1);
  EXPECT_LE(FormulaCellsComputed() - before, uint64_t{MaxValuesPerColumn} + 2);
  Cell(cols, AddFormula(cols, "farsum", "cell(3;3000000)"), 1);
  EXPECT_LE(cols.Column(0)->RunningSums.size(), size_t{MaxValuesPerColumn});
  // The table's own rows are as before.
  EXPECT_EQ(ValueOf(cols, own, 3), 4.0);
  EXPECT_EQ(ValueOf(cols, sum, 3), 6.0);
}

TEST_F(FormulaColumnsTest, FilterWidthsAreLimitedToTheTable) {
  auto cols = Table(21, [](double i) { return i * i; });
  const int32_t narrow = AddFormula(*cols, "a", "filter(y;0)");
  const int32_t wide = AddFormula(*cols, "b", "filter(y;100)");
  uint8_t s = 0;
  for (int r : {1, 5, 11, 21}) {
    EXPECT_EQ(ValueOf(*cols, narrow, r), FilterValueAtRow(*cols, 2, r, 1, s, CurrentMeasurement(), -1)) << r;
    EXPECT_EQ(ValueOf(*cols, wide, r), FilterValueAtRow(*cols, 2, r, 10, s, CurrentMeasurement(), -1)) << r;
  }
  EXPECT_EQ(cols->Column(1)->FilterCache.Count, 2);
}

TEST_F(FormulaColumnsTest, HistogramClassesAndProcessStatuses) {
  auto cols = Table(6, [](double i) { return i; });
  const int32_t h = AddFormula(*cols, "h", "histogram(y;0;5;2.5)");  // 2.5 rounds to 2 classes
  EXPECT_EQ(Statuses(*cols, h), (std::vector<uint8_t>{0, 0, 4, 4, 4, 4}));
  EXPECT_EQ(ValueOf(*cols, h, 1), 3.0);
  EXPECT_EQ(ValueOf(*cols, h, 2), 3.0);
  for (const char* text : {"histogram(y;0;5;0)", "histogram(y;0;5;100000)", "histogram(y;0;5;0.4)"}) {
    const int32_t p = AddFormula(*cols, "bad", text);
    EXPECT_EQ(Cell(*cols, p, 1).Status, CellStatus::Failed) << text;
    cols->DeleteColumn(p - 1);
  }
  const int32_t integral = AddFormula(*cols, "i", "integral(y;1)");
  EXPECT_EQ(ValueOf(*cols, integral, 3), 1.0 + 0.5 + 1.5);
  const int32_t derivative = AddFormula(*cols, "dv", "derivative2(y)+derivative(y)");
  EXPECT_DOUBLE_EQ(ValueOf(*cols, derivative, 3), 1.0);

  // Without an x column every function of the x column is invalid.
  cols->Column(0)->AxisRole = AxisY1;
  cols->UpdateScales();
  cols->RecalcFormulas();
  EXPECT_EQ(Cell(*cols, derivative, 3).Status, ValueStatus::Invalid);
  EXPECT_EQ(Cell(*cols, AddFormula(*cols, "bz", "bezier(y)"), 3).Status, ValueStatus::Invalid);
}

TEST_F(FormulaColumnsTest, CurvesAndWhatCannotBeDrawnAsOne) {
  auto cols = Table(160, [](double i) { return std::sin(i / 20); });
  const int32_t line = AddFormula(*cols, "line", "x*2+1");
  uint8_t s = 9;
  EXPECT_EQ(cols->ValueAtX(line, 2.5, s), 6.0);
  EXPECT_EQ(s, ValueStatus::Valid);
  EXPECT_EQ(cols->ValueAtX(1, 123.0, s), 123.0);  // the x column answers x itself
  EXPECT_EQ(s, ValueStatus::Valid);
  EXPECT_EQ(cols->ValueAtX(9, 1.0, s), 0.0);
  EXPECT_EQ(s, ValueStatus::EmptyRow);

  const int32_t spline = AddFormula(*cols, "sp", "spline(y;0.5)");
  const double v = cols->ValueAtX(spline, 10.25, s);
  EXPECT_EQ(s, ValueStatus::Valid);
  uint8_t direct = 0;
  EXPECT_EQ(v, SplineValueAtX(*cols, 2, 10.25, 0.5, direct, CurrentMeasurement(), -1));
  EXPECT_TRUE(cols->Column(spline - 1)->IsContinuousFormula());

  // A column of its own values, or a function that needs rows, is drawn point by point.
  const int32_t sum = AddFormula(*cols, "sm", "sum(y)+x");
  cols->ValueAtX(sum, 1.0, s);
  EXPECT_EQ(s, ValueStatus::Invalid);
  EXPECT_FALSE(cols->Column(sum - 1)->IsContinuousFormula());
  const int32_t ofList = AddFormula(*cols, "ly", "y+1");
  cols->ValueAtX(ofList, 1.0, s);
  EXPECT_EQ(s, ValueStatus::Invalid);
  EXPECT_TRUE(cols->Column(1)->NoCurve);
  EXPECT_TRUE(cols->Column(ofList - 1)->NoCurve);

  // Beyond 160 rows a spline is refitted per point no more.
  AddValueList(*cols, "more", std::vector<double>(161, 1.0));
  cols->FixedRows = 161;
  EXPECT_TRUE(cols->Column(spline - 1)->IsContinuousFormula());
  cols->ValueAtX(spline, 10.25, s);
  EXPECT_EQ(s, ValueStatus::Invalid);
  EXPECT_FALSE(cols->Column(spline - 1)->IsContinuousFormula());
}

// A curve's points evaluated side by side are its points one by one, to the bit, also where
// they fail, where the formula reads other formula columns as curves, and where it cannot be
// drawn as one.
TEST_F(FormulaColumnsTest, ACurvesPointsSideBySideAreItsPointsOneByOne) {
  auto cols = Table(160, [](double i) { return std::sin(i / 20); });
  const int32_t wave = AddFormula(*cols, "wave", "0.5*9.81*x^2 + sin(2*pi*0.5*x) - sqrt(abs(x))");
  const int32_t root = AddFormula(*cols, "root", "sqrt(x-1)/(x-3)");  // fails below 1 and at 3
  const int32_t chain = AddFormula(*cols, "chain", "wave*2 + root");
  const int32_t spline = AddFormula(*cols, "sp", "spline(y;0.5) + x");
  const int32_t ofList = AddFormula(*cols, "ly", "y+1");  // no curve
  std::vector<double> xs;
  for (int k = 0; k < 150; ++k) xs.push_back(-2 + k * 0.125);
  for (const int32_t p : {1, wave, root, chain, spline, ofList, 99}) {
    std::vector<double> values(xs.size(), -1.0);
    std::vector<uint8_t> statuses(xs.size(), 99);
    cols->ValuesAtX(p, xs.data(), xs.size(), values.data(), statuses.data());
    for (size_t k = 0; k < xs.size(); ++k) {
      uint8_t status = 99;
      const double v = cols->ValueAtX(p, xs[k], status);
      ASSERT_EQ(statuses[k], status) << p << " at " << xs[k];
      ASSERT_EQ(std::bit_cast<uint64_t>(values[k]), std::bit_cast<uint64_t>(v)) << p << " at " << xs[k];
    }
  }
  EXPECT_TRUE(cols->Column(ofList - 1)->NoCurve);
  EXPECT_FALSE(cols->Column(chain - 1)->NoCurve);
}

TEST_F(FormulaColumnsTest, AStoredRunKeepsEveryFormulaCell) {
  auto cols = Table(30, [](double i) { return i * 0.5; });
  const int32_t a = AddFormula(*cols, "a", "y*2");
  const int32_t b = AddFormula(*cols, "b", "sum(a)");
  cols->ComputeFormulaValues(CurrentMeasurement());
  for (int32_t p : {a, b}) {
    EXPECT_EQ(cols->Column(p - 1)->Values->Count, 30);
    EXPECT_TRUE(Uncomputed(*cols, p, 30).empty());
  }
  EXPECT_EQ(ValueOf(*cols, b, 30), 435.0);
}

TEST_F(FormulaColumnsTest, CheckingTheTablesFormulas) {
  TColumnCollection cols(10, 5, -1);
  AddValueList(cols, "a", {1, 2});
  const int32_t plain = Add(cols, Column("p", Source(ChanKind::Formula, 0, "a*2")));
  EXPECT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_FALSE(cols.RowDependent);
  EXPECT_EQ(ValueOf(cols, plain, 2), 4.0);
  Add(cols, Column("q", Source(ChanKind::Formula, 0, "sequence(1;2)")));
  EXPECT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_TRUE(cols.RowDependent);
  cols.FixedRows = 5;
  EXPECT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_FALSE(cols.RowDependent);
  Add(cols, Column("w", Source(ChanKind::Formula, 0, "d(a)")));
  EXPECT_EQ(cols.FindBadFormula(false), 3);
  EXPECT_FALSE(cols.RowDependent);  // left as it was
  EXPECT_EQ(cols.FindBadFormula(true), -1);
  EXPECT_TRUE(cols.RowDependent);
  // A formula whose check failed has no code: its cells fail.
  const int32_t broken = Add(cols, Column("z", Source(ChanKind::Formula, 0, "a +")));
  EXPECT_EQ(cols.FindBadFormula(true), broken - 1);
  EXPECT_EQ(Cell(cols, broken, 1).Status, CellStatus::Failed);
}

TEST_F(FormulaColumnsTest, TextsFollowTheLanguage) {
  TColumnCollection cols(10, 5, -1);
  Add(cols, Column("t", Source(ChanKind::Sensor, 0), AxisX, 4, TimeUnitText(4)));
  AddValueList(cols, "x", {1});
  const int32_t f = AddFormula(cols, "f", "sum(x)+delta(x)*pi");
  const std::string code = cols.Column(f - 1)->FormulaCode;

  std::unique_ptr<lanTXTtype> english = SetKeywordTexts(std::make_unique<lanTXTtype>("XX"));
  EXPECT_TRUE(cols.TranslateTexts(english.get(), CurrentKeywordTexts(), true, nullptr));
  EXPECT_EQ(cols.Column(f - 1)->Source->Name, "summe(x)+diff(x)*kreiszahl");
  EXPECT_EQ(cols.Column(f - 1)->FormulaCode, code);
  EXPECT_EQ(cols.Column(0)->UnitText, "minute");
  EXPECT_FALSE(cols.TranslateTexts(CurrentKeywordTexts(), CurrentKeywordTexts(), true, nullptr));

  // Back, matching the names a rename gave up.
  TStringList old;
  old.Add("t");
  old.Add("old");
  cols.Column(f - 1)->Source->Name = "summe(old)";
  SetKeywordTexts(std::move(english));
  EXPECT_TRUE(cols.TranslateTexts(Second.get(), CurrentKeywordTexts(), true, &old));
  EXPECT_EQ(cols.Column(f - 1)->Source->Name, "sum(x)");
  EXPECT_EQ(IdentifierContext().AlternativeNames, nullptr);
}

}  // namespace
