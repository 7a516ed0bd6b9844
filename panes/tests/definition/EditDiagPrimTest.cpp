// The table and diagram definition dialogs on the device screen: a new table made of a row
// number and a formula column, Cancel leaving the activity as it was, the rules that show the
// column controls, and a refused OK keeping the dialog open.
#include <gtest/gtest.h>

#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "foundation/text/LanguageFile.h"
#include "measure_ui/tests/MeasureUiFixture.h"
#include "panes/definition/EditDiagPrim.h"
#include "panes/definition/FormulaEditor.h"
#include "panes/startup/AddPaneCreators.h"
#include "platform/ce/Clock.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ModalLoop.h"
#include "testing/ShownForms.h"

namespace {

class EditDiagPrimTest : public MeasureUiTest {
protected:
  void SetUp() override {
    MeasureUiTest::SetUp();
    TActivity::SetCurrent(NewActivity());
    AddPaneCreators(creators_);
  }
  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    MeasureUiTest::TearDown();
  }
  static TTabDiagColl& Tables() { return *TActivity::Current()->TablesAndDiagrams(); }
  // Picks the Connection entry of a text.
  static void PickSource(TEditDiagPrim& d, const std::string& text) {
    const int32_t i = d.id_MeterOmsY->Items().IndexOf(text);
    ASSERT_GE(i, 0) << text;
    d.id_MeterOmsY->SetItemIndex(i);
    d.id_MeterOmsYChange(nullptr);
  }
  static void PickColumn(TEditDiagPrim& d, int32_t number) {
    d.id_Nummer->SetItemIndex(number - 1);
    d.id_NummerClick(nullptr);
  }
  // Runs a creator with the script on its dialog.
  template <class TDialog>
  TObject* Run(const std::function<TObject*(platform::HWND)>& creator, const std::function<void(TDialog&)>& script) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* d = ShownForm<TDialog>(hwnd);
      ASSERT_NE(d, nullptr);
      script(*d);
      if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
    });
    return creator(0);
  }
  TMainWindowCreators creators_;
};

TEST_F(EditDiagPrimTest, ANewTableOfARowNumberAndAFormula) {
  TObject* made = Run<TEditTableDlg>(creators_.NewTable, [&](TEditTableDlg& d) {
    EXPECT_EQ(d.id_StuffName->Caption(), LstrPlain(800) + " 1");
    EXPECT_EQ(d.id_Nummer->Items().Count(), 8);
    // A new table starts on column 1 with the manual entry and almost nothing shown.
    EXPECT_EQ(d.id_MeterOmsY->ItemIndex(), 0);
    EXPECT_FALSE(d.id_MainTextY->Visible());
    EXPECT_FALSE(d.StyleFrame->Visible());
    PickSource(d, Lstr(529));
    EXPECT_TRUE(d.id_MainTextY->Visible());
    EXPECT_FALSE(d.id_MinY->Visible()) << "the table shows a range only for equidistant values";
    EXPECT_EQ(d.id_MainTextY->Caption(), LstrPlain(530));
    PickColumn(d, 2);
    EXPECT_EQ(d.Definition().CurrentIndex, 1);
    PickSource(d, Lstr(818));
    EXPECT_TRUE(d.id_FormulaY->Visible());
    EXPECT_EQ(d.id_MainTextY->Caption(), LstrFmt(1007, "1"));
    d.id_FormulaY->SetCaption("2*" + LstrPlain(530));
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), Goldens(), "table-definition"));
    Tap(d.capOKBtn);
  });
  auto* table = dynamic_cast<TTable*>(made);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Tables().FindTable(LstrPlain(800) + " 1"), table);
  ASSERT_EQ(table->Columns->Count, 2);
  EXPECT_EQ(table->Column(0)->Kind(), ChanKind::RowNumber);
  EXPECT_EQ(table->Column(1)->Kind(), ChanKind::Formula);
  EXPECT_EQ(table->Column(1)->Source->Name, "2*" + LstrPlain(530));
}

TEST_F(EditDiagPrimTest, TheDecimalsButtonsStepOnWhileHeld) {
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  Run<TEditTableDlg>(creators_.NewTable, [&](TEditTableDlg& d) {
    PickSource(d, Lstr(818));
    harness::Settle();
    ASSERT_TRUE(d.decUp->Visible());
    d.id_DecPlacesY->SetCaption("2");
    harness::Press(Centre(d.decUp));
    EXPECT_EQ(d.id_DecPlacesY->Caption(), "3") << "one step at once";
    harness::PumpFor(clock, 310);
    EXPECT_EQ(d.id_DecPlacesY->Caption(), "4") << "then on after the pause";
    harness::Release(Centre(d.decUp));
    harness::PumpFor(clock, 500);
    EXPECT_EQ(d.id_DecPlacesY->Caption(), "4") << "stopped";
    EXPECT_FALSE(d.FontButton->Visible());
    Tap(d.capCancelBtn);
  });
}

TEST_F(EditDiagPrimTest, CancelAndARefusedOkLeaveTheActivityAsItWas) {
  EXPECT_EQ(Run<TEditTableDlg>(creators_.NewTable,
                               [&](TEditTableDlg& d) {
                                 PickSource(d, Lstr(529));
                                 Tap(d.capCancelBtn);
                               }),
            nullptr);
  EXPECT_EQ(Tables().Count, 0);
  EXPECT_EQ(Run<TEditTableDlg>(creators_.NewTable,
                               [&](TEditTableDlg& d) {
                                 PickSource(d, Lstr(529));
                                 d.id_MainTextY->SetCaption("");
                                 Tap(d.capOKBtn);
                                 EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays open";
                                 ASSERT_FALSE(harness::Shell().Boxes.empty());
                                 EXPECT_EQ(harness::Shell().Boxes.back().Text, Lstr(264));
                               }),
            nullptr);
  EXPECT_EQ(Tables().Count, 0);
}

TEST_F(EditDiagPrimTest, ABadFormulaReopensTheEditorWithItsText) {
  std::vector<std::string> seen;
  Run<TEditTableDlg>(creators_.NewTable, [&](TEditTableDlg& d) {
    PickSource(d, Lstr(818));
    ASSERT_TRUE(d.FormulaWizardBtn->Visible());
    auto editor = [&](const std::string& type, bool more) {
      return [&, type, more](platform::HWND hwnd) {
        harness::Settle();
        auto* e = ShownForm<TFormulaEditor>(hwnd);
        ASSERT_NE(e, nullptr);
        seen.push_back(e->id_edit->Caption());
        e->id_edit->SetCaption(type);
        if (more)
          platform::ScriptNextModalLoop([&](platform::HWND h2) {
            harness::Settle();
            auto* again = ShownForm<TFormulaEditor>(h2);
            ASSERT_NE(again, nullptr);
            seen.push_back(again->id_edit->Caption());
            again->id_edit->SetCaption("3*2");
            again->SetModalResult(mrOk);
          });
        e->SetModalResult(mrOk);
      };
    };
    platform::ScriptNextModalLoop(editor("1+*", true));
    d.FormulaWizardBtnClick(nullptr);
    EXPECT_EQ(d.id_FormulaY->Caption(), "3*2");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"", "1+*"}));
}

TEST_F(EditDiagPrimTest, TheDiagramShowsAxesRangesAndStyles) {
  TActivity::Current()->Options.Kind = 3;  // event-based: as many rows as events are expected
  TActivity::Current()->Options.EventDrivenSamples = 250;
  TObject* made = Run<TEditDiagDlg>(creators_.NewDiagram, [&](TEditDiagDlg& d) {
    EXPECT_EQ(d.id_StuffName->Caption(), LstrPlain(801) + " 1");
    PickSource(d, Lstr(529));
    EXPECT_TRUE(d.rd_xaxis->Visible());
    EXPECT_TRUE(d.id_MinY->Visible());
    EXPECT_EQ(d.id_MinY->Caption(), "1");
    EXPECT_EQ(d.id_MaxY->Caption(), "250") << "the rows the run is expected to give";
    EXPECT_FALSE(d.ch_Hidden->Visible());
    d.rd_primary->SetChecked(true);
    d.AxisClick(nullptr);
    EXPECT_TRUE(d.StyleFrame->Visible());
    harness::Settle();
    EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), Goldens(), "diagram-definition"));
    d.rd_invisible->SetChecked(true);
    d.AxisClick(nullptr);
    EXPECT_TRUE(d.ch_Hidden->Checked());
    EXPECT_FALSE(d.StyleFrame->Visible());
    d.rd_xaxis->SetChecked(true);
    d.AxisClick(nullptr);
    Tap(d.capOKBtn);
  });
  auto* table = dynamic_cast<TTable*>(made);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Column(0)->AxisRole, AxisX);
  EXPECT_FALSE(table->Column(0)->Hidden);
}

}  // namespace

TEST_F(EditDiagPrimTest, AnExistingTableOpensOnTheGivenColumn) {
  TTable* table = dynamic_cast<TTable*>(Run<TEditTableDlg>(creators_.NewTable, [&](TEditTableDlg& d) {
    PickSource(d, Lstr(529));
    PickColumn(d, 2);
    PickSource(d, Lstr(818));
    d.id_FormulaY->SetCaption("2*" + LstrPlain(530));
    Tap(d.capOKBtn);
  }));
  ASSERT_NE(table, nullptr);
  TTable* edited = table;
  uint8_t flag = 9;
  platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
    harness::Settle();
    auto* d = ShownForm<TEditTableDlg>(hwnd);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id_StuffName->Caption(), table->Name());
    EXPECT_EQ(d->Definition().CurrentIndex, 1);
    Tap(d->capOKBtn);
  });
  EXPECT_EQ(creators_.EditTable(nullptr, edited, 1, flag), ModalResult::Ok);
  EXPECT_EQ(edited, table) << "edited in place";
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(table->Columns->Count, 2);
}
