// The working state of the definition dialogs: the checks of a column, the commit of a table
// into the activity, its refusals, the row count and the notices of changed link targets.
#include <gtest/gtest.h>

#include "data/tests/tables/TablesFixture.h"
#include "foundation/conversion/NumberText.h"
#include "panes/definition/model/TableDefinition.h"
#include "platform/win/Window.h"
#include "shell/panes/model/WorkingColumns.h"

namespace {

class TableDefinitionTest : public TablesFixture {
protected:
  // Controls that pass every check for a source.
  static TColumnControls Valid(const std::string& name, std::unique_ptr<TChanDescription> source) {
    TColumnControls c;
    c.Source = std::move(source);
    c.Name = name;
    c.UnitText = "u";
    c.DecimalsText = "2";
    c.MinText = "0";
    c.MaxText = "10";
    c.Style = TColumnStyle{1, 0, 1, 1};
    return c;
  }
  static TColumnControls Formula(const std::string& name, const std::string& text) {
    TColumnControls c = Valid(name, Source(ChanKind::Formula));
    c.FormulaText = text;
    return c;
  }
  static TColumnControls Manual() {
    TColumnControls c;
    c.ManualEntry = true;
    return c;
  }
  // Stores the controls into the column of a number and makes it current.
  static bool Store(TTableDefinition& d, int32_t number, TColumnControls c) {
    d.GoToColumn(number);
    return d.StoreColumn(*d.CurrentColumn(), c, 0).Ok;
  }
  std::string LastText() const { return Shown.empty() ? std::string() : Shown.back().Text; }
  std::vector<platform::WPARAM> LinkNotices() {
    ProcessMessages();
    std::vector<platform::WPARAM> seen;
    for (const auto& m : Window().Messages)
      if (m.Msg == platform::WM_NAMED_CHANNEL_CHANGED) seen.push_back(m.WParam);
    Window().Messages.clear();
    return seen;
  }
};

TEST_F(TableDefinitionTest, ANewTableWithASensorAndAFormulaGoesIntoTheActivity) {
  KnowSensor(1, "Force", "N");
  TTable* table = nullptr;
  {
    TTableDefinition d(&table, &Acts.Tables, 800);
    d.Setup();
    EXPECT_EQ(d.Name, LstrPlain(800) + " 1");
    EXPECT_EQ(d.Working().Count, 8);
    EXPECT_EQ(CurrentWorkingColumns(), &d.Working());
    ASSERT_TRUE(Store(d, 1, Valid("F", Source(ChanKind::Sensor, 1))));
    d.GoToColumn(2);
    TColumnControls f = Formula("G", "2*F");
    ASSERT_TRUE(d.CommitTable(d.Name, f, 0).Ok) << LastText();
    EXPECT_EQ(CurrentWorkingColumns(), nullptr);
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Acts.Tables.FindTable(LstrPlain(800) + " 1"), table);
  ASSERT_EQ(table->Columns->Count, 2);
  EXPECT_EQ(table->Column(1)->Kind(), ChanKind::Formula);
  EXPECT_EQ(table->Column(1)->Source->Name, "2*F");
  // A new formula column is announced with every flag.
  EXPECT_EQ(LinkNotices(), (std::vector<platform::WPARAM>{LinkChange::All | (1u << 16)}));
  EXPECT_TRUE(Shown.empty());
}

TEST_F(TableDefinitionTest, ColumnChecks) {
  auto others = std::make_unique<TColumnCollection>(10, 5, -1);
  AddFormula(*others, "elsewhere", "1");
  NewTable("Other", std::move(others));
  struct Case {
    const char* what;
    std::function<void(TColumnControls&)> change;
    std::string message;
    TColumnField focus;
  };
  const std::vector<Case> cases = {
      {"empty name", [](TColumnControls& c) { c.Name.clear(); }, Lstr(264), TColumnField::Name},
      {"no source", [](TColumnControls& c) { c.Source.reset(); }, Lstr(265), TColumnField::None},
      {"decimals text", [](TColumnControls& c) { c.DecimalsText = "x"; }, Lstr(266), TColumnField::Decimals},
      {"decimals 256", [](TColumnControls& c) { c.DecimalsText = "256"; }, Lstr(266), TColumnField::Decimals},
      {"decimals -1", [](TColumnControls& c) { c.DecimalsText = "-1"; }, Lstr(266), TColumnField::Decimals},
      {"minimum", [](TColumnControls& c) { c.MinText = "a"; }, Lstr(258), TColumnField::Minimum},
      {"maximum", [](TColumnControls& c) { c.MaxText = "b"; }, Lstr(259), TColumnField::Maximum},
      {"minimum = maximum", [](TColumnControls& c) { c.MaxText = "0"; }, Lstr(355), TColumnField::Maximum},
      {"name in this table", [](TColumnControls& c) { c.Name = "A"; }, Lstr(439), TColumnField::Name},
      {"formula name elsewhere",
       [](TColumnControls& c) {
         c.Source = Source(ChanKind::Formula);
         c.Name = "elsewhere";
       },
       Lstr(431), TColumnField::Name},
      {"50,001 rows",
       [](TColumnControls& c) {
         c.Source = Source(ChanKind::Sequence);
         c.RowsText = "50001";
       },
       LstrByName("TooManyRowsToCreate"), TColumnField::Rows},
      {"invalid name edit", [](TColumnControls& c) { c.NameValid = false; }, "", TColumnField::Name},
  };
  TTable* table = nullptr;
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  ASSERT_TRUE(Store(d, 1, Valid("A", Source(ChanKind::RowNumber))));
  for (const Case& k : cases) {
    Shown.clear();
    TColumnControls c = Valid("B", Source(ChanKind::ValueList));
    k.change(c);
    d.GoToColumn(2);
    const TCheckResult r = d.StoreColumn(*d.CurrentColumn(), c, 0);
    EXPECT_FALSE(r.Ok) << k.what;
    EXPECT_EQ(r.Focus, k.focus) << k.what;
    EXPECT_EQ(LastText(), k.message) << k.what;
    EXPECT_EQ(d.CurrentColumn()->Kind(), ChanKind::Manual) << k.what;
  }
  TColumnControls rows = Valid("B", Source(ChanKind::Sequence));
  rows.RowsText = "50000";
  EXPECT_TRUE(Store(d, 2, std::move(rows)));
  EXPECT_EQ(d.CurrentColumn()->Name, "B");
}

TEST_F(TableDefinitionTest, TheNameOfTheTable) {
  NewTable("Taken", std::make_unique<TColumnCollection>(10, 5, -1));
  TTable* table = nullptr;
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  TColumnControls c = Valid("A", Source(ChanKind::RowNumber));
  EXPECT_FALSE(d.CommitTable(" " + LstrByName("PrefixDefault") + " ", c, 0).Ok);
  EXPECT_EQ(LastText(), Lstr(268));
  EXPECT_EQ(d.Name, "");
  EXPECT_FALSE(d.CommitTable("Taken", c, 0).Ok);
  EXPECT_EQ(LastText(), Lstr(378));
  EXPECT_EQ(table, nullptr);
  d.AutoRenameDuplicate = true;
  ASSERT_TRUE(d.CommitTable("Taken", c, 0).Ok);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->Name(), "Taken");
  EXPECT_EQ(Acts.Tables.Count, 2);
}

TEST_F(TableDefinitionTest, EditingKeepsItsOwnNameAndMovesTheXAxis) {
  auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
  Add(*cols, Column("x", Source(ChanKind::RowNumber), AxisX));
  Add(*cols, Column("v", Source(ChanKind::ValueList)));
  TTable* table = &NewTable("T", std::move(cols));
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  EXPECT_EQ(d.Name, "T");
  TColumnControls c = Valid("v", Source(ChanKind::ValueList));
  c.AxisRole = AxisX;
  d.GoToColumn(2);
  ASSERT_TRUE(d.CommitTable("T", c, 0).Ok) << LastText();
  EXPECT_EQ(Acts.Tables.Count, 1);
  EXPECT_EQ(table->Column(0)->AxisRole, AxisY1);
  EXPECT_TRUE(table->Column(0)->Hidden);
  EXPECT_EQ(table->Column(1)->AxisRole, AxisX);
  EXPECT_FALSE(table->Column(1)->Hidden);
}

TEST_F(TableDefinitionTest, ABadFormulaKeepsTheDialogOnItsColumn) {
  TTable* table = nullptr;
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  ASSERT_TRUE(Store(d, 3, Formula("G", "1+*")));
  d.GoToColumn(5);
  TColumnControls c = Manual();
  const TCheckResult r = d.CommitTable(d.Name, c, 0);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.BadFormulaColumn, 3);
  EXPECT_EQ(d.CurrentColumn()->Number, 3);
  EXPECT_EQ(d.Working().Count, 8);
  EXPECT_EQ(CurrentWorkingColumns(), &d.Working());
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(Acts.Tables.Count, 0);
}

TEST_F(TableDefinitionTest, ACircularFormulaIsRefused) {
  TTable* table = nullptr;
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  ASSERT_TRUE(Store(d, 1, Formula("a", "b+1")));
  d.GoToColumn(2);
  TColumnControls c = Formula("b", "a+1");
  const TCheckResult r = d.CommitTable(d.Name, c, 0);
  EXPECT_FALSE(r.Ok);
  EXPECT_GT(r.BadFormulaColumn, 0);
  EXPECT_EQ(Acts.Tables.Count, 0);
}

TEST_F(TableDefinitionTest, TheRowCountChangesTheMeasurement) {
  for (int32_t i = 1; i <= 10; ++i) AddPoint(i, {});
  auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
  Add(*cols, Column("n", Source(ChanKind::RowNumber)));
  TTable* table = &NewTable("T", std::move(cols));
  auto commit = [&](const char* rows) {
    TTableDefinition d(&table, &Acts.Tables, 800);
    d.Setup();
    EXPECT_EQ(d.InitialRowsText, IntToText(Run().RowCount()));
    TColumnControls c = Valid("n", Source(ChanKind::RowNumber));
    c.RowsText = rows;
    d.RowsChanged = true;
    d.GoToColumn(1);
    EXPECT_TRUE(d.CommitTable("T", c, 0).Ok) << LastText();
  };
  commit("15");
  EXPECT_EQ(Run().RowCount(), 15);
  Answers.push_back(7);  // No
  commit("8");
  EXPECT_EQ(Run().RowCount(), 15);
  EXPECT_EQ(LastText(), LstrByName("DeleteRowsEquidistant"));
  Answers.push_back(6);  // Yes
  commit("8");
  EXPECT_EQ(Run().RowCount(), 8);
}

TEST_F(TableDefinitionTest, LinkTargetsThatChangedAreAnnounced) {
  auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
  AddFormula(*cols, "f", "1");
  TTable* table = &NewTable("T", std::move(cols));
  TTableDefinition d(&table, &Acts.Tables, 800);
  d.Setup();
  TColumnControls c = Formula("f", "1");
  c.MinText = "0";
  c.MaxText = "20";  // the maximum changed
  c.DecimalsText = "2";
  c.UnitText = table->Column(0)->UnitText;
  d.GoToColumn(1);
  ASSERT_TRUE(d.CommitTable("T", c, 0).Ok) << LastText();
  EXPECT_EQ(LinkNotices(), (std::vector<platform::WPARAM>{LinkChange::Maximum | (1u << 16)}));
}

// Another table links to a formula column: renaming it asks first; declined, nothing changes.
TEST_F(TableDefinitionTest, RenamingALinkTargetAsksAndDeclinedLeavesTheActivityAsItWas) {
  auto a = std::make_unique<TColumnCollection>(10, 5, -1);
  Add(*a, Column("n", Source(ChanKind::RowNumber), AxisX));
  const int32_t f = AddFormula(*a, "f", "n*2");
  TTable* A = &NewTable("A", std::move(a));
  auto b = std::make_unique<TColumnCollection>(10, 5, -1);
  Add(*b, Column("lf", Source(ChanKind::TableFormula, 0, "f")));
  TTable& B = NewTable("B", std::move(b));
  Acts.Tables.ResolveColumnLinks();
  ASSERT_EQ(B.Column(0)->Source->SourceObject, A);
  LinkNotices();
  auto rename = [&](int answer) {
    Answers.push_back(answer);
    TTableDefinition d(&A, &Acts.Tables, 800);
    d.Setup();
    d.GoToColumn(A->Column(f - 1)->Number);
    TColumnControls c = Formula("g", "n*2");
    return d.CommitTable("A", c, 0).Ok;
  };
  EXPECT_FALSE(rename(2));  // Cancel
  EXPECT_EQ(LastText(), LstrFmt(937, "f"));
  EXPECT_EQ(A->Column(f - 1)->Name, "f");
  EXPECT_EQ(B.Column(0)->Source->SourceObject, A) << "the link still leads to its column";
  EXPECT_TRUE(LinkNotices().empty());
  EXPECT_EQ(CurrentWorkingColumns(), nullptr) << "the dialog's copy went with it";

  EXPECT_TRUE(rename(1));  // OK
  EXPECT_EQ(A->Column(f - 1)->Name, "g");
  // The new name has no column of that name before it: every flag, for a formula column.
  EXPECT_EQ(LinkNotices(), (std::vector<platform::WPARAM>{LinkChange::All | (1u << 16)}));
}

// A formula over the x column follows the column made x in the same edit.
TEST_F(TableDefinitionTest, AProcessOverXFollowsTheColumnMadeX) {
  for (int32_t i = 1; i <= 5; ++i) AddPoint(i, {});
  auto cols = std::make_unique<TColumnCollection>(10, 5, -1);
  Add(*cols, Column("n", Source(ChanKind::RowNumber), AxisX));
  AddValueList(*cols, "t", {0, 2, 4, 6, 8});
  AddValueList(*cols, "v", {0, 4, 8, 12, 16});
  const int32_t d = AddFormula(*cols, "d", "derivative(v)");
  TTable* table = &NewTable("T", std::move(cols));
  table->Columns->UpdateRowCount(5);
  EXPECT_NEAR(ValueOf(*table->Columns, d, 3), 4.0, 1e-9) << "over the row number";
  TTableDefinition def(&table, &Acts.Tables, 800);
  def.Setup();
  def.GoToColumn(table->Column(1)->Number);
  TColumnControls c = Valid("t", Source(ChanKind::ValueList));
  c.AxisRole = AxisX;
  ASSERT_TRUE(def.CommitTable("T", c, 0).Ok) << LastText();
  ASSERT_EQ(table->Columns->XColumn(), table->Column(1));
  table->Columns->UpdateRowCount(5);
  EXPECT_NEAR(ValueOf(*table->Columns, d, 3), 2.0, 1e-9) << "over t now";
}

}  // namespace
