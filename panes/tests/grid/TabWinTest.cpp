// The table grid over a table: editing stores values, pasted status words, row deletion by runs,
// undo of values and the edits refused during a run.
#include <gtest/gtest.h>

#include <bit>

#include "data/tables/Table.h"
#include "data/tests/tables/TableFixture.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/RunFlags.h"
#include "panes/grid/EditCtrl.h"
#include "panes/grid/TabWin.h"
#include "platform/lcl/Forms.h"
#include "platform/rtl/RtlServices.h"
#include "platform/win/qt/Clipboard.h"
#include "shell/input/InputPanels.h"
#include "testing/ScreenHarness.h"

namespace {

class TabWinTest : public TableFixture {
protected:
  void SetUp() override {
    TableFixture::SetUp();
    InitInputPanels();
    form = Create<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 240);
    form->Font()->SetName("DejaVu Sans");
    form->Font()->SetSize(-11);
    form->Show();
    beeps = 0;
    platform::InstallRtlServices({.Beep = [this](unsigned) { ++beeps; }});
    auto cols = std::make_unique<TColumnCollection>(10, 10, 10);
    AddValueList(*cols, "v", {0.1 + 0.2, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddFormula(*cols, "f", "v*2");
    table = std::make_unique<TTable>("T", std::move(cols), true, false, true, false, 0, nullptr);
    table->Setup();
    grid = new TTabWin(form, table.get());
    grid->SetBounds(0, 20, 320, 190);
    harness::Settle();
  }
  void TearDown() override {
    SetRunActive(false);
    platform::InstallRtlServices({});
    FreeAndNil(form);
    table.reset();
    ResetInputPanelState();
    TableFixture::TearDown();
  }
  static void Key(TWinControl* c, uint16_t key, TShiftState shift = 0) { c->KeyDown(key, shift); }
  static void Paste(const std::u16string& text) {
    ASSERT_TRUE(platform::OpenClipboard(0));
    platform::EmptyClipboard();
    platform::SetClipboardData(platform::CF_UNICODETEXT, text);
    platform::CloseClipboard();
  }
  TCell At(int32_t position, int32_t row) { return Cell(*table->Columns, position, row); }

  TForm* form = nullptr;
  std::unique_ptr<TTable> table;
  TTabWin* grid = nullptr;
  int beeps = 0;
};

TEST_F(TabWinTest, EnterOnAnUntouchedCellKeepsItsValueToTheLastBit) {
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->RowCount(), 10);
  EXPECT_GT(grid->RowNumberWidth(), 0);
  const double before = At(1, 1).Value;
  Key(grid, 13);
  ASSERT_TRUE(grid->Editing());
  EXPECT_EQ(grid->Editor()->GetText(), "0.30000000000000004");
  Key(grid->Editor(), 13);
  EXPECT_FALSE(grid->Editing());
  EXPECT_EQ(std::bit_cast<uint64_t>(At(1, 1).Value), std::bit_cast<uint64_t>(before));
}

TEST_F(TabWinTest, PastedStatusWordsNumbersAndCopiedBlocks) {
  grid->GoToCell(1, 2, false, false);
  Paste(u"iNvAlId\r\n7,5\r\n");
  ChangeProgramSettings([&](TProgramSettings& s) {
    s.ClipDecimalPoint = 2;
    s.ClipDecimalChar = ',';
  });
  Key(grid, 'V', ssCtrl);
  EXPECT_EQ(At(1, 2).Status, 4);
  EXPECT_EQ(grid->GetCellText(1, 2, 8, false), "Invalid");
  EXPECT_EQ(At(1, 3).Value, 7.5) << "the clipboard's decimal mark";
  grid->GoToCell(1, 3, false, false);
  Key(grid, 'C', ssCtrl);
  ASSERT_TRUE(platform::OpenClipboard(0));
  EXPECT_EQ(platform::GetClipboardData(platform::CF_UNICODETEXT), std::u16string(u"7,50\r\n\0", 7));
  platform::CloseClipboard();
}

TEST_F(TabWinTest, CtrlDeleteDeletesTheLowestRunFirst) {
  grid->GoToCell(1, 3, false, false);
  grid->GoToCell(1, 4, true, false);
  grid->GoToCell(1, 8, false, true);
  Key(grid, 46, ssCtrl);
  std::vector<double> left;
  for (int32_t r = 1; r <= 7; ++r) left.push_back(At(1, r).Value);
  EXPECT_EQ(left, (std::vector<double>{0.1 + 0.2, 2, 5, 6, 7, 9, 10}));
}

TEST_F(TabWinTest, UndoAndRedoOfValuesAndUndoWithoutARecord) {
  Key(grid, 'Z', ssCtrl);
  EXPECT_EQ(beeps, 1) << "no record";
  EXPECT_FALSE(Run().HasInsertedRows || Run().HasDeletedRows) << "the run's row marks stay";
  grid->GoToCell(1, 2, false, false);
  std::string typed = "9";
  grid->KeyPress(typed);
  ASSERT_TRUE(grid->Editing());
  Key(grid->Editor(), 13);
  EXPECT_EQ(At(1, 2).Value, 9);
  Key(grid, 'Z', ssCtrl);
  EXPECT_EQ(At(1, 2).Value, 2);
  Key(grid, 'Z', ssCtrl);
  EXPECT_EQ(At(1, 2).Value, 9);
}

TEST_F(TabWinTest, ComputedColumnsAndMeasuredOnesDuringARunTakeNoEdits) {
  grid->GoToCell(2, 1, false, false);
  Key(grid, 13);
  EXPECT_FALSE(grid->Editing());
  EXPECT_EQ(beeps, 1);
  SetRunActive(true);
  grid->GoToCell(1, 1, false, false);
  Key(grid, 13);
  EXPECT_TRUE(grid->Editing()) << "value lists stay editable";
  Key(grid->Editor(), 27);
}

}  // namespace
