#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "data/tests/formula/FormulaFixture.h"

namespace {

// Row r: x is r/8 - 9, y the row itself, z 0 on every fifth row, w an empty cell (status 5) on
// every seventh; cell(c; n) answers 10 * c + n + the row.
double RowValue(uint8_t Code, intptr_t Row, TRealStack& Stack, uint8_t& Status) {
  Status = 0;
  const auto r = static_cast<double>(Row);
  switch (Code) {
    case 0x90: return r / 8 - 9;
    case 0x91: return r;
    case 0x92: return Row % 5 == 0 ? 0 : r;
    case 0x94:
      if (Row % 7 == 0) Status = 5;
      return 1;
    case 0xC2: {
      const double n = Stack.Pop();
      return 10 * Stack.Pop() + n + r;
    }
  }
  Status = 4;
  return 0;
}

// Whatever a row's callbacks do, its value (to the bit) and status are those of the same row
// evaluated on its own.
void ExpectSameAsOneByOne(const std::string& code, FormulaValueCallback callback, size_t count, const char* what) {
  constexpr double Untouched = -12345.5;
  std::vector<intptr_t> rows(count);
  for (size_t i = 0; i < count; ++i) rows[i] = static_cast<intptr_t>(i);
  std::vector<double> alone(count, Untouched), together(count, Untouched);
  std::vector<uint8_t> aloneStatus(count), togetherStatus(count, 99);
  for (size_t i = 0; i < count; ++i) aloneStatus[i] = EvaluateFormula(code, rows[i], callback, alone[i]);
  EvaluateFormulaRows(code, rows.data(), count, callback, together.data(), togetherStatus.data());
  for (size_t i = 0; i < count; ++i) {
    ASSERT_EQ(togetherStatus[i], aloneStatus[i]) << what << ", row " << i;
    ASSERT_EQ(std::bit_cast<uint64_t>(together[i]), std::bit_cast<uint64_t>(alone[i]))
        << what << ", row " << i << ": " << together[i] << " against " << alone[i];
  }
}

class FormulaRowsTest : public FormulaFixture {};

// 150 rows: two whole blocks and a part of one.
TEST_F(FormulaRowsTest, RowsSideBySideGiveTheValuesAndStatusesOfRowsOneByOne) {
  const char* const formulas[] = {
      "0.5*9.81*x^2 + sin(2*pi*0.5*x) - sqrt(abs(x))",
      "sqrt(x) + ln(y) - log(x+9)",  // fails on the first rows only
      "1/z + y/(x-2)",               // division by zero on some rows
      "tan(x) * arctan(x) / cos(x)",
      "arcsin(x/10) + arccos(-x/10)",  // outside -1..1 on the last rows
      "exp(x) + x^-1 + x^3 + (-x)^0.5",
      "fact(y/10) + int(x) + round(x*3) + sign(x-1)",
      "pulse(x; -3; 2; 5) + pulsetrain(x; 0; 0.5; 2; 3)",
      "w + x",                      // the callback's status on every seventh row
      "x*cell(3;y) - cell(y;2)*2",  // callbacks that take their arguments from the stack
      "-x - -y",
      "2*3 + 4",  // no reference at all
  };
  for (const char* text : formulas) {
    std::string code;
    ASSERT_TRUE(Check(text, code)) << text;
    ExpectSameAsOneByOne(code, &RowValue, 150, text);
  }
  // Code the checker never writes: operations on too few values, a step that fails.
  ExpectSameAsOneByOne(OpCode(fopAdd) + OpCode(fopSin), &RowValue, 70, "an operation without operands");
  ExpectSameAsOneByOne(OpCode(0x90) + NumberCode(1) + OpCode(fopLastOperation + 1), &RowValue, 70, "an invalid step");
  ExpectSameAsOneByOne(OpCode(0x90) + OpCode(fopSubtract), &RowValue, 70, "a reference into a subtraction of nothing");
}

// Maximum and minimum take as many values as a value says.
TEST_F(FormulaRowsTest, MaximaOfCountsThatDifferByRow) {
  std::string code;
  ASSERT_TRUE(Check("max(1; x; cell(1;1)) + min(x; 3)", code));
  ExpectSameAsOneByOne(code, &RowValue, 100, "max and min");
  const std::string byRow = NumberCode(4) + NumberCode(8) + OpCode(0x91) + NumberCode(3) + OpCode(fopDivide) +
                            OpCode(fopInt) + OpCode(fopMax);
  ExpectSameAsOneByOne(byRow, &RowValue, 100, "a count taken from the row");
}

// Callbacks that leave another depth on some rows than on others: from there on each row goes on
// by itself, with what its callback left.
struct TUneven {
  static inline std::vector<std::vector<double>> Seen;
  static double Callback(uint8_t Code, intptr_t Row, TRealStack& Stack, uint8_t& Status) {
    std::vector<double> seen;
    for (int32_t i = 0; i < Stack.Count; ++i) seen.push_back(*static_cast<double*>(Stack.Items[i]));
    Seen.push_back(seen);
    Status = 0;
    if (Code == 0x90) {
      if (Row % 3 == 1) Stack.Pop();
      if (Row % 3 == 2) Stack.Push(100 + static_cast<double>(Row));
      if (Row == 40) Status = 6;
      return static_cast<double>(Row);
    }
    if (Code == 0x91) {  // the same depth on every row, but other values
      Stack.Clear();
      Stack.Push(static_cast<double>(Row));
      return 0.5;
    }
    return 1.0;
  }
};

TEST_F(FormulaRowsTest, CallbacksThatLeaveStacksOfDifferentDepths) {
  const std::string tail = OpCode(fopAdd) + OpCode(fopAdd) + NumberCode(2) + OpCode(fopMultiply);
  const struct {
    const char* what;
    std::string code;
  } cases[] = {
      {"pushed", NumberCode(1) + NumberCode(2) + OpCode(0x90) + tail},
      {"fused into a multiplication", NumberCode(1) + NumberCode(2) + OpCode(0x90) + OpCode(fopMultiply) + tail},
      {"replaced", NumberCode(1) + NumberCode(2) + OpCode(0x91) + OpCode(fopAdd) + OpCode(0x90) + tail},
      {"after a sine", NumberCode(1) + OpCode(0x92) + OpCode(fopSin) + OpCode(0x90) + OpCode(fopSubtract) + tail},
  };
  for (const auto& c : cases) ExpectSameAsOneByOne(c.code, &TUneven::Callback, 130, c.what);

  // Each callback sees its own row's stack, as it does one row at a time.
  const std::string code = cases[2].code;
  std::vector<double> value(80);
  std::vector<uint8_t> status(80);
  std::vector<intptr_t> rows(80);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<intptr_t>(i);
  TUneven::Seen.clear();
  for (size_t i = 0; i < rows.size(); ++i) EvaluateFormula(code, rows[i], &TUneven::Callback, value[i]);
  auto alone = TUneven::Seen;
  TUneven::Seen.clear();
  EvaluateFormulaRows(code, rows.data(), rows.size(), &TUneven::Callback, value.data(), status.data());
  std::sort(alone.begin(), alone.end());
  std::sort(TUneven::Seen.begin(), TUneven::Seen.end());
  EXPECT_EQ(TUneven::Seen, alone);
}

// A callback that evaluates another formula, as a curve reading another formula column does.
struct TNestedRows {
  static inline std::string Inner;
  static double Callback(uint8_t Code, intptr_t Row, TRealStack& Stack, uint8_t& Status) {
    if (Code == 0x91) {
      double v = 0;
      Status = EvaluateFormula(Inner, Row, &RowValue, v);
      return v;
    }
    return RowValue(Code, Row, Stack, Status);
  }
};

TEST_F(FormulaRowsTest, NoCodeNoCallbackAndNestedEvaluation) {
  std::vector<intptr_t> rows{0, 1, 2};
  std::vector<double> value{7, 7, 7};
  std::vector<uint8_t> status(3);
  EvaluateFormulaRows("", rows.data(), rows.size(), &RowValue, value.data(), status.data());
  EXPECT_EQ(status, (std::vector<uint8_t>{3, 3, 3}));
  EXPECT_EQ(value, (std::vector<double>{7, 7, 7}));
  EvaluateFormulaRows(OpCode(0x90), rows.data(), rows.size(), nullptr, value.data(), status.data());
  EXPECT_EQ(status, (std::vector<uint8_t>{3, 3, 3}));
  EvaluateFormulaRows(OpCode(0x90), rows.data(), 0, &RowValue, value.data(), status.data());

  std::string outer;
  ASSERT_TRUE(Check("10*x + 100*y + cell(1;2)", outer));
  ASSERT_TRUE(Check("sqrt(x)*cell(3;4)", TNestedRows::Inner));  // fails where x < 0
  ExpectSameAsOneByOne(outer, &TNestedRows::Callback, 100, "nested");
}

}  // namespace
