#include "data/processes/Process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/conversion/NumberText.h"
#include "data/tests/processes/ProcessFixture.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A process whose Calculate answers what it is told, to drive the base's bookkeeping.
class TToldProcess : public TProcess {
public:
  bool Calculate(int32_t Count, double, double) override {
    Valid = Count >= 0;
    ResultCode = Valid ? ResultCode : -Count;
    return Valid;
  }
};

TEST(Points, ListsHoldValuesWithStatusZeroUpToTheColumnLimit) {
  TIniPoints filled(3, true);
  EXPECT_EQ(filled.Count, 4);
  for (int32_t row = 1; row <= 4; ++row) {
    uint8_t status = 9;
    double value = 9.0;
    filled.GetValue(row, status, value);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0.0);
  }
  EXPECT_EQ(TIniPoints(3, false).Count, 0);
  EXPECT_EQ(TIniPoints(-5, true).Count, 0);
  // A count past the column limit fills the limit, also where N + 1 no longer fits.
  EXPECT_EQ(TIniPoints(std::numeric_limits<int32_t>::max(), true).Count, 50000);

  ClearDataChanged();
  TPoints list;
  list.Add(1.5);
  list.Add(-2.0);
  list.SetValue(2, 7.0);
  EXPECT_EQ(ListValues(list), (std::vector<double>{1.5, 7.0}));
  EXPECT_EQ(list.Value(0), 0.0);
  EXPECT_EQ(list.Value(3), 0.0);
  EXPECT_FALSE(DataChanged()) << "point lists are no results to save";

  for (int i = list.Count; i < 50000; ++i) list.Add(i);
  list.Add(123.0);
  EXPECT_EQ(list.Count, 50000);
  EXPECT_EQ(list.Value(50000), 49999.0);
  list.Clear();
  EXPECT_EQ(list.Count, 0);
}

TEST(Process, BaseAnswersAndEmptyLists) {
  TProcess p;
  EXPECT_FALSE(p.Valid);
  EXPECT_EQ(p.ErrorCode(), 0);
  EXPECT_FALSE(p.Calculate(5, 1.0, 2.0));
  EXPECT_EQ(p.ValueAt(3.0), 0.0);
  EXPECT_TRUE(p.DefinedAt(3.0));
  EXPECT_TRUE(p.HasParameter());
  EXPECT_FALSE(p.HasSecondParameter());
  EXPECT_EQ(p.ParameterChoiceCount(), 0);
  EXPECT_EQ(p.ParameterChoice(2), 0);
  EXPECT_EQ(p.DefaultParameterChoice(), 0);
  EXPECT_EQ(p.AutomaticParameter(), 0.0);
  std::string text = "old";
  p.MakeFormula(text, "T", 2.0, 3.0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(p.FormulaScale1, 2.0);
  EXPECT_EQ(p.FormulaScale2, 3.0);

  // Any class is made by the same code.
  TProcessClass cls = CreateProcessOf<TToldProcess>;
  std::unique_ptr<TProcess> made = cls();
  made->AddPoint(1.0, 2.0);
  EXPECT_EQ(made->InputCount(), 1);
  EXPECT_EQ(made->OutputCount(), 0);
  made->ClearInput();
  EXPECT_EQ(made->InputCount(), 0);
}

TEST(Process, ErrorCodeClearsOnSuccessExceptCodeTen) {
  TToldProcess p;
  EXPECT_FALSE(p.Calculate(-2, 0, 0));
  EXPECT_EQ(p.ErrorCode(), 2);
  EXPECT_TRUE(p.Calculate(0, 0, 0));
  EXPECT_EQ(p.ErrorCode(), 0);
  EXPECT_EQ(p.ResultCode, 0);

  p.ResultCode = ProcessKeptCode;
  EXPECT_EQ(p.ErrorCode(), ProcessKeptCode);
  p.Valid = false;
  p.ResultCode = ProcessRaised;
  EXPECT_EQ(p.ErrorCode(), ProcessRaised);
}

TEST(Process, RowsMapToTheirPoints) {
  TProcess p;
  p.AddPointForRow(5, 1.0, 10.0);
  ASSERT_EQ(p.RowPoint.size(), 105u);
  for (size_t r = 0; r < p.RowPoint.size(); ++r) EXPECT_EQ(p.RowPoint[r], r == 5 ? 1 : 0) << r;
  EXPECT_FALSE(p.HasPointForRow(4));
  EXPECT_TRUE(p.HasPointForRow(5));
  EXPECT_FALSE(p.HasPointForRow(-1));
  EXPECT_FALSE(p.HasPointForRow(200));

  // A negative row loads the point without remembering it; a lower row does not shrink the table.
  p.AddPointForRow(-3, 2.0, 20.0);
  p.AddPointForRow(2, 3.0, 30.0);
  EXPECT_EQ(p.InputCount(), 3);
  EXPECT_EQ(p.RowPoint.size(), 105u);
  EXPECT_EQ(p.RowPoint[2], 3);
  p.OutputY.Add(-1.0);
  p.OutputY.Add(-2.0);
  p.OutputY.Add(-3.0);
  EXPECT_EQ(p.ResultForRow(5), -1.0);
  EXPECT_EQ(p.ResultForRow(2), -3.0);
}

TEST(Process, ARowPastTheStoredPointsMapsToNoPoint) {
  TProcess p;
  for (int32_t row = 1; row <= 50000; ++row) p.AddPointForRow(row, row, 0.0);
  p.AddPointForRow(50001, 50001.0, 1.0);
  EXPECT_EQ(p.InputCount(), 50000);
  EXPECT_EQ(p.InputY.Count, 50000);
  EXPECT_TRUE(p.HasPointForRow(50000));
  EXPECT_FALSE(p.HasPointForRow(50001));
}

TEST(Process, Monotony) {
  const struct {
    std::vector<double> x;
    bool monotonic, risingAfter, strict, risingAfterStrict;
  } cases[] = {
      {{}, true, true, true, false},
      {{4}, true, true, true, false},
      {{1, 1, 2}, true, true, false, false},
      {{1, 2, 3}, true, true, true, true},
      {{3, 2, 1}, true, false, true, false},
      {{2, 2, 2}, true, false, false, false},
      {{1, 3, 2}, false, false, false, false},
      {{3, 3, 1}, true, false, false, false},
  };
  for (const auto& c : cases) {
    TProcess p;
    for (double x : c.x) p.AddPoint(x, 0.0);
    EXPECT_EQ(p.IsXMonotonic(), c.monotonic) << ::testing::PrintToString(c.x);
    EXPECT_EQ(p.Rising, c.risingAfter) << ::testing::PrintToString(c.x);
    EXPECT_EQ(p.IsXStrictlyMonotonic(), c.strict) << ::testing::PrintToString(c.x);
    EXPECT_EQ(p.Rising, c.risingAfterStrict) << ::testing::PrintToString(c.x);
  }
}

TEST(Process, SortingKeepsRowsWithTheirPoints) {
  struct Case {
    std::vector<double> x;
    std::vector<double> sorted;
    std::vector<int32_t> rowPoint;  // rows 1..N
    std::vector<int32_t> pointRow;  // points 1..N
  };
  const Case cases[] = {
      {{3, 1, 2}, {1, 2, 3}, {3, 1, 2}, {2, 3, 1}},
      {{5, 4, 3}, {3, 4, 5}, {3, 2, 1}, {3, 2, 1}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{2, 9, 4, 7, 1, 8}, {1, 2, 4, 7, 8, 9}, {2, 6, 3, 4, 1, 5}, {5, 1, 3, 4, 6, 2}},
  };
  for (const Case& c : cases) {
    TProcess p;
    for (size_t i = 0; i < c.x.size(); ++i) p.AddPointForRow(static_cast<int32_t>(i) + 1, c.x[i], 10 * c.x[i]);
    p.SortInputByX();
    EXPECT_TRUE(p.Rising);
    EXPECT_EQ(ListValues(p.InputX), c.sorted);
    for (size_t i = 0; i < c.sorted.size(); ++i) EXPECT_EQ(p.InputY.Value(static_cast<int32_t>(i) + 1), 10 * c.sorted[i]);
    ASSERT_EQ(p.PointRow.size(), c.x.size() + 1);
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_EQ(p.RowPoint[i + 1], c.rowPoint[i]) << "row " << i + 1;
      EXPECT_EQ(p.PointRow[i + 1], c.pointRow[i]) << "point " << i + 1;
    }
  }

  // Rows without a point keep 0; equal x stay together with their own y.
  TProcess p;
  p.AddPointForRow(1, 2.0, 1.0);
  p.AddPointForRow(3, 1.0, 2.0);
  p.AddPointForRow(4, 2.0, 3.0);
  p.AddPointForRow(6, 0.5, 4.0);
  p.SortInputByX();
  EXPECT_EQ(ListValues(p.InputX), (std::vector<double>{0.5, 1.0, 2.0, 2.0}));
  EXPECT_EQ(p.RowPoint[2], 0);
  EXPECT_EQ(p.RowPoint[5], 0);
  for (int32_t row : {1, 3, 4, 6}) {
    ASSERT_TRUE(p.HasPointForRow(row));
    const int32_t point = p.RowPoint[static_cast<size_t>(row)];
    EXPECT_EQ(p.PointRow[static_cast<size_t>(point)], row);
  }
  EXPECT_EQ(p.InputY.Value(p.RowPoint[1]), 1.0);
  EXPECT_EQ(p.InputY.Value(p.RowPoint[4]), 3.0);
}

TEST(Process, SortingLargeListsThatDefeatAMiddlePivot) {
  // Sorted halves interleaved badly, many equal x, and a falling list: all end rising with
  // every row still at its own point.
  const int32_t n = 50000;
  std::vector<std::vector<double>> lists(3);
  for (int32_t i = 0; i < n; ++i) {
    lists[0].push_back(i % 2 ? i : n - i);
    lists[1].push_back(i % 7);
    lists[2].push_back(n - i);
  }
  lists[2][100] = -1.0;  // not quite falling: sorted rather than reversed
  for (const auto& x : lists) {
    TProcess p;
    for (int32_t i = 0; i < n; ++i) p.AddPointForRow(i + 1, x[static_cast<size_t>(i)], i + 1);
    p.SortInputByX();
    for (int32_t i = 2; i <= n; ++i) ASSERT_LE(p.InputX.Value(i - 1), p.InputX.Value(i));
    for (int32_t row = 1; row <= n; ++row) {
      const int32_t point = p.RowPoint[static_cast<size_t>(row)];
      ASSERT_EQ(p.InputY.Value(point), row);
      ASSERT_EQ(p.InputX.Value(point), x[static_cast<size_t>(row - 1)]);
    }
  }
}

TEST(ProcessNumbers, FormulaNumberTexts) {
  const struct {
    double x;
    const char *text, *arg, *signedText;
  } cases[] = {
      {-2.5, "-2.5", "(-2.5)", "-2.5"},
      {3, "3", "3", "+3"},
      {-3, "-3", "(-3)", "-3"},
      {0, "0", "0", "+0"},
      {kNaN, "", "", ""},
      {0.1, "0.1", "0.1", "+0.1"},
      {1.0 / 3, "0.333333333333333", "0.333333333333333", "+0.333333333333333"},
      {123456789012345.0, "123456789012345", "123456789012345", "+123456789012345"},
      {1e15, "1E15", "1E15", "+1E15"},
      {0.0001, "0.0001", "0.0001", "+0.0001"},
      {0.00001, "1E-5", "1E-5", "+1E-5"},
      {-1.5e-7, "-1.5E-7", "(-1.5E-7)", "-1.5E-7"},
      {2.5e20, "2.5E20", "2.5E20", "+2.5E20"},
      {0.9999999999999999, "1", "1", "+1"},
      {1e-20, "1E-20", "1E-20", "+1E-20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessFloatText(c.x), c.text) << c.text;
    EXPECT_EQ(ProcessFloatArg(c.x), c.arg) << c.text;
    EXPECT_EQ(ProcessSignedFloat(c.x), c.signedText) << c.text;
  }

  const char previous = SetDecimalSeparator(',');
  EXPECT_EQ(ProcessFloatArg(-2.5), "(-2,5)");
  EXPECT_EQ(ProcessFloatText(1.5e-7), "1,5E-7");
  SetDecimalSeparator(previous);
}

TEST(ProcessNumbers, ResultStatus) {
  EXPECT_EQ(ProcessResultStatus(1.5), 0);
  EXPECT_EQ(ProcessResultStatus(-0.0), 0);
  EXPECT_EQ(ProcessResultStatus(kNaN), 3);
  EXPECT_EQ(ProcessResultStatus(kInf), 2);
  EXPECT_EQ(ProcessResultStatus(-kInf), 2);
}

}  // namespace
