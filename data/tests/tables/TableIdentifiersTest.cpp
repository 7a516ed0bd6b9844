// How formulas name the columns and column functions of their table, and what they depend on.
#include <gtest/gtest.h>

#include "data/formula/FormulaSyntax.h"
#include "platform/rtl/StringList.h"
#include "data/tests/tables/TableFixture.h"
#include "data/tables/TableIdentifiers.h"

namespace {

// Checks how names in a formula turn into byte codes, and which columns each name makes the
// formula depend on. The tests build a column set, make it the current one in a shared identifier
// context, then ask for codes directly or run the whole formula check and read the result from the
// column. Lookups add to the context's collected sets and never empty them, so a test clears them
// before looking at the next name alone. Column positions in formulas and in the fixture's helpers
// start at 1, while code offsets and set members start at 0.
class TableIdentifiersTest : public TableFixture {
protected:
  // The context is shared state that outlives a test, so it is reset before the new set is put in.
  // It keeps a bare pointer: cols must live as long as lookups are made. The number is the
  // position, from 1, of the column whose formula is being read.
  void Use(TColumnCollection& cols, int32_t number = 1) {
    ResetIdentifierContext();
    IdentifierContext().ContextColumns = &cols;
    IdentifierContext().ContextColumnNumber = number;
  }
  struct TAnswer {
    uint8_t Code;
    int32_t Args, ColumnArgs, Optional;
    uint8_t NameKind;
  };
  // The fields start with values no lookup here answers, so a -7 left in Args shows that the call
  // did not write it.
  static TAnswer Ask(const std::string& name, const lanTXTtype* texts = nullptr) {
    TAnswer a{0, -7, -7, -7, 9};
    a.Code = ColumnIdentifierCode(name, a.Args, a.ColumnArgs, a.Optional, texts, a.NameKind);
    return a;
  }
  // Turns a dependency set into a list of column indexes from 0, so a failed comparison prints the
  // columns. It reads bits 0 to 7.
  static std::vector<size_t> Members(const TColumnSet& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < 8; ++i)
      if (s.test(i)) out.push_back(i);
    return out;
  }
};

TEST_F(TableIdentifiersTest, KeywordsOfTheTableSide) {
  TColumnCollection cols(10, 5, -1);
  Use(cols);
  struct Case {
    const char* Name;
    uint8_t Code;
    int32_t Args, ColumnArgs, Optional;
  };
  const Case cases[] = {
      {"cell", 0xC2, 2, 0, -1},     {"sequence", 0xC1, 2, 0, -1},    {"ROW", 0xC3, 0, 0, -1},
      {"delta", 0xA0, 2, 1, 1},     {"d", 0xD0, 1, 1, -1},           {"Sum", 0xB0, 1, 1, -1},
      {"filter", 0xE0, 2, 1, -1},   {"derivative", 0xE8, 1, 1, -1},  {"derivative2", 0xC8, 1, 1, -1},
      {"splinederivative", 0xD8, 2, 1, -1}, {"splinederivative2", 0x80, 2, 1, -1}, {"integral", 0xF0, 2, 1, -1},
      {"histogram", 0xB8, 4, 1, -1}, {"spline", 0xA8, 2, 1, -1},     {"bezier", 0x98, 1, 1, -1},
  };
  for (const Case& c : cases) {
    const TAnswer a = Ask(c.Name);
    EXPECT_EQ(a.Code, c.Code) << c.Name;
    EXPECT_EQ(a.Args, c.Args) << c.Name;
    EXPECT_EQ(a.ColumnArgs, c.ColumnArgs) << c.Name;
    EXPECT_EQ(a.Optional, c.Optional) << c.Name;
    EXPECT_EQ(a.NameKind, fnkKeyword) << c.Name;
  }
  // With a text table passed in, words are looked up there instead of in the current English ones;
  // the code stays that of "ROW".
  EXPECT_EQ(Ask("zeile", Second.get()).Code, 0xC3);
  EXPECT_EQ(Ask("nothing").Code, TableCode::None);

  // Without window functions the smoothed difference and the filter are refused.
  IdentifierContext().WindowFunctionsAllowed = false;
  // A refused keyword looks like an unknown name: no code, and the argument counts stay untouched.
  const TAnswer refused = Ask("d");
  EXPECT_EQ(refused.Code, TableCode::None);
  EXPECT_EQ(refused.Args, -7);
  EXPECT_EQ(Ask("filter").Code, TableCode::None);
}

TEST_F(TableIdentifiersTest, ColumnsByNameAndByNumber) {
  TColumnCollection cols(10, 5, -1);
  Add(cols, Column("sum", Source(ChanKind::ValueList)));
  Add(cols, Column("x", Source(ChanKind::ValueList)));
  Add(cols, Column("dx", Source(ChanKind::ValueList)));
  auto seq = Column("s", Source(ChanKind::Sequence));
  Add(cols, std::move(seq));
  Use(cols);

  // A column named like a keyword is the keyword.
  EXPECT_EQ(Ask("sum").Code, 0xB0);
  // Column x comes before dx: dx is the smoothed difference of x.
  TAnswer a = Ask("dx");
  // The low bits carry the column index: 0xD0 for "d" plus index 1 for x gives 0xD1. The same sum
  // gives 0xA1 for deltax and 0xB1 for SUMx.
  EXPECT_EQ(a.Code, 0xD1);
  EXPECT_EQ(a.NameKind, fnkColumnByName);
  EXPECT_EQ(a.Args, -7);  // names take no argument list
  EXPECT_EQ(Members(IdentifierContext().CollectedWindow), (std::vector<size_t>{1}));
  EXPECT_EQ(Ask("deltax").Code, 0xA1);
  EXPECT_EQ(Ask("SUMx").Code, 0xB1);
  EXPECT_EQ(Ask("X").Code, TableCode::None);  // names count case
  EXPECT_EQ(Members(IdentifierContext().CollectedPreviousRow), (std::vector<size_t>{1}));
  EXPECT_EQ(Members(IdentifierContext().CollectedWholeColumn), (std::vector<size_t>{1}));

  IdentifierContext().ClearCollected();
  a = Ask("c3");
  // A plain column is 0x90 plus its index, so the third column, index 2, is 0x92. A leading zero
  // as in C01, or a number past the four columns as in C9, gives no code.
  EXPECT_EQ(a.Code, 0x92);
  EXPECT_EQ(a.NameKind, fnkColumnByNumber);
  EXPECT_EQ(Ask("C01").Code, TableCode::None);
  EXPECT_EQ(Ask("dC2").Code, 0xD1);
  EXPECT_EQ(Ask("deltaC4").Code, 0xA3);
  EXPECT_EQ(Ask("C9").Code, TableCode::None);

  // A sequence column depends on the row count and on its neighbours.
  IdentifierContext().ClearCollected();
  EXPECT_EQ(Ask("s").Code, 0x93);
  EXPECT_EQ(Members(IdentifierContext().CollectedPreviousRow), (std::vector<size_t>{3}));
  EXPECT_EQ(Members(IdentifierContext().CollectedWholeColumn), (std::vector<size_t>{3}));
  EXPECT_TRUE(IdentifierContext().CollectedRowCount);

  // Names to match after a rename.
  TStringList names;
  for (const char* n : {"a", "b", "c", "e"}) names.Add(n);
  // The list takes the place of the set's own names: "c" is its third entry and gives 0x92, while
  // x, still a column of the set, is no longer found. The context only points to the list.
  IdentifierContext().AlternativeNames = &names;
  EXPECT_EQ(Ask("c").Code, 0x92);
  EXPECT_EQ(Ask("x").Code, TableCode::None);
}

TEST_F(TableIdentifiersTest, WhatTheFunctionsDependOn) {
  TColumnCollection cols(10, 5, -1);
  for (int i = 0; i < 4; ++i) Add(cols, Column("c" + std::to_string(i), Source(ChanKind::ValueList)));
  Use(cols, 2);
  Ask("cell");
  // cell can reach any column, so all are collected except the one that owns the formula: position
  // 2, which is index 1.
  EXPECT_EQ(Members(IdentifierContext().CollectedWholeColumn), (std::vector<size_t>{0, 2, 3}));
  EXPECT_TRUE(IdentifierContext().CollectedCell);

  IdentifierContext().ClearCollected();
  // With an x column set, a process over a column also needs that column: the derivative of index
  // 2 collects 0 and 2, and its code is 0xE8 + 2 = 0xEA.
  IdentifierContext().ContextXIndex = 0;
  EXPECT_EQ(ColumnTokenCode(0xE8, 0x92), 0xEA);
  EXPECT_EQ(Members(IdentifierContext().CollectedDirect), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(Members(IdentifierContext().CollectedWholeColumn), (std::vector<size_t>{0, 2}));
  IdentifierContext().ClearCollected();
  // The filter's points are those of the x column's valid rows, like every process's.
  EXPECT_EQ(ColumnTokenCode(0xE0, 0x93), 0xE3);
  EXPECT_EQ(Members(IdentifierContext().CollectedWindow), (std::vector<size_t>{3}));
  EXPECT_EQ(Members(IdentifierContext().CollectedWholeColumn), (std::vector<size_t>{0, 3}));
  IdentifierContext().ClearCollected();
  EXPECT_EQ(ColumnTokenCode(0xA0, 0x91), 0xA1);
  EXPECT_EQ(Members(IdentifierContext().CollectedPreviousRow), (std::vector<size_t>{1}));
  // For a function code that is not one of the table's, only the column index comes back: 0x93
  // gives 3.
  EXPECT_EQ(ColumnTokenCode(0x05, 0x93), 0x03);
}

TEST_F(TableIdentifiersTest, TheFormulaCheckKeepsTheDependencies) {
  TColumnCollection cols(10, 5, -1);
  Add(cols, Column("t", Source(ChanKind::ValueList), AxisX));
  Add(cols, Column("s", Source(ChanKind::ValueList)));
  const int32_t f = AddFormula(cols, "v", "derivative(s) + delta(s) + d(t)");
  const TColumnType& c = *cols.Column(f - 1);
  EXPECT_EQ(c.Kind(), ChanKind::Formula);
  // derivative(s) brings in s and the x column t, both directly and as whole columns; delta(s)
  // adds only the previous row of s, and d(t) only the window of t.
  EXPECT_EQ(Members(c.DirectDependencies), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(Members(c.WholeColumnDependencies), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(Members(c.PreviousRowDependencies), (std::vector<size_t>{1}));
  EXPECT_EQ(Members(c.WindowDependencies), (std::vector<size_t>{0}));
  EXPECT_FALSE(c.UsesCellFunction);

  // A failed check leaves the column as it was.
  EXPECT_FALSE(CheckColumnFormula(cols, f - 1, "s +", true));
  EXPECT_EQ(c.Source->Name, "derivative(s) + delta(s) + d(t)");
  EXPECT_EQ(Boxes.size(), 1u);
}

// Brackets make a name the column's that bears it: never a function or a word of the table
// side, and before any form of a column found earlier.
TEST_F(TableIdentifiersTest, ANameInBracketsIsTheColumnThatBearsIt) {
  TColumnCollection cols(10, 5, 5);
  for (const char* name : {"t", "row", "sin", "dt"}) AddValueList(cols, name, {1, 2, 3, 4, 5});
  const int32_t f = Add(cols, Column("f", Source(ChanKind::Formula)));
  // Each call checks the text against the same column f and answers the code stored there, so two
  // spellings mean the same when their codes are equal.
  auto code = [&](const std::string& text) {
    EXPECT_TRUE(CheckColumnFormula(cols, f - 1, text, true)) << text;
    return cols.Column(f - 1)->FormulaCode;
  };
  // The set is t, row, sin, dt, so C2 is row and C4 is dt. Bare dt is read as d of t, because t
  // comes first; only the brackets reach column dt. When no column bears the bracketed name, as
  // with drow, the form d of row still applies.
  const std::pair<const char*, const char*> same[] = {
      {"[row]*2", "C2*2"}, {"{row}", "C2"}, {"[sin]+1", "C3+1"}, {"[dt]", "C4"},
      {"dt", "d(t)"},      {"[drow]", "d(C2)"}, {"s[in]", "C3"}};
  for (const auto& [text, meaning] : same) EXPECT_EQ(code(text), code(meaning)) << text;
  EXPECT_NE(code("row"), code("C2"));  // without brackets, the row number
  EXPECT_EQ(code("[t]^2"), code("t^2"));
  Boxes.clear();
  for (const char* unknown : {"[pi]", "[cell](1;2)", "[derivative](t)"})
    EXPECT_FALSE(CheckColumnFormula(cols, f - 1, unknown, true)) << unknown;
  EXPECT_EQ(Boxes.size(), 3u);
}

TEST(QuotedNames, HowFormulasWriteColumnNames) {
  // A name that starts with a digit or holds a space needs square brackets; one that holds a
  // closing square bracket needs braces, or the quote would end too early.
  const std::pair<const char*, const char*> cases[] = {
      {"speed", "speed"}, {"2nd", "[2nd]"}, {"a b", "[a b]"}, {"a]b", "{a]b}"}, {"", ""}};
  for (const auto& [name, quoted] : cases) EXPECT_EQ(QuoteColumnName(name), quoted) << name;
}

}  // namespace
