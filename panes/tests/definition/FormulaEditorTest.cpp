// The formula editor and the constants dialog: items inserted at the caret with the caret in
// brackets, quoted names, the error marked by characters, backspace, and constants appended.
#include <gtest/gtest.h>

#include <fstream>

#include <QListWidget>

#include "foundation/text/LanTXTtype.h"
#include "measure_ui/tests/MeasureUiFixture.h"
#include "panes/definition/DatabaseDlg.h"
#include "panes/definition/FormulaEditor.h"
#include "panes/definition/model/FormulaText.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ModalLoop.h"

namespace {

TEST(FormulaText, ItemsAndInsertion) {
  EXPECT_EQ(FunctionItem("sin", 1), "sin()");
  EXPECT_EQ(FunctionItem("max", 2), "max(;)");
  EXPECT_EQ(FunctionItem("f", 4), "f(;;;)");
  EXPECT_EQ(FunctionItem("pi", 0), "pi");
  // A function in the middle of the formula, the caret inside its brackets.
  TInsertion r = InsertItem("a+b", 2, 0, "sin()", true);
  EXPECT_EQ(r.Text, "a+sin()b");
  EXPECT_EQ(r.Caret, 6);
  // A selection replaced by nothing is deleted.
  r = InsertItem("a+bc", 1, 2, "", false);
  EXPECT_EQ(r.Text, "ac");
  EXPECT_EQ(r.Caret, 1);
  // Characters, not bytes.
  r = InsertItem("Höhe*", 5, 0, "[Höhe]", false);
  EXPECT_EQ(r.Text, "Höhe*[Höhe]");
  EXPECT_EQ(r.Caret, 11);
  EXPECT_EQ(CharacterOfBytePosition("Höhe+*", 7), 6);  // the "*" after a two-byte "ö"
  EXPECT_EQ(CharacterOfBytePosition("abc", 0), 0);
}

class FormulaEditorTest : public MeasureUiTest {
protected:
  template <class T>
  static T* Shown(platform::HWND hwnd) {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && form->Handle() == hwnd) return form;
    return nullptr;
  }
  int32_t RunEditor(std::string& formula, uint16_t error, const std::function<void(TFormulaEditor&)>& script) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* d = Shown<TFormulaEditor>(hwnd);
      ASSERT_NE(d, nullptr);
      script(*d);
      if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
    });
    return ExecuteDialog(
        Create<TFormulaEditor>(nullptr, formula, error, error, std::vector<std::string>{"x", "my var"}, true, false, true));
  }
  static void TapItem(TFormulaEditor& d, TListBox* list, int32_t index) {
    list->SetItemIndex(index);
    d.liVarsMouseDown(list);
  }
  void WriteConstants(const std::string& text) { Make("AppFlash/KestoCE/constants.ini", text); }
};

TEST_F(FormulaEditorTest, TappedItemsGoToTheCaret) {
  SetKeywordTexts(std::make_unique<lanTXTtype>("EN"));
  std::string formula = "2*";
  EXPECT_EQ(RunEditor(formula, 0,
                      [&](TFormulaEditor& d) {
                        ASSERT_GT(d.liFuns->Items().Count(), 10);
                        EXPECT_EQ(d.liVars->Items().Count(), 2);
                        EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), Goldens(),
                                                           "formula-editor"));
                        d.id_edit->SetSelStart(2);
                        TapItem(d, d.liFuns, 0);
                        const std::string fn = d.liFuns->Items()[0];
                        EXPECT_EQ(d.id_edit->Caption(), "2*" + fn);
                        EXPECT_EQ(d.id_edit->SelStart(), 2 + static_cast<int32_t>(fn.find('(')) + 1);
                        EXPECT_EQ(d.liFuns->ItemIndex(), -1);
                        TapItem(d, d.liVars, 1);  // a name with a blank is quoted
                        EXPECT_EQ(d.id_edit->Caption(), "2*" + fn.substr(0, fn.size() - 1) + "[my var])");
                        d.SpeedButton1Click(nullptr);
                        EXPECT_EQ(d.id_edit->Caption(), "2*" + fn.substr(0, fn.size() - 1) + "[my var)");
                        d.SetModalResult(mrOk);
                      }),
            mrOk);
  EXPECT_NE(formula.find("[my var"), std::string::npos);
  // Cancel leaves the formula alone.
  std::string kept = "1";
  RunEditor(kept, 0, [&](TFormulaEditor& d) { d.id_edit->SetCaption("2"); });
  EXPECT_EQ(kept, "1");
}

TEST_F(FormulaEditorTest, APressOnAnItemInsertsItAndBelowTheLastItemDeletesTheSelection) {
  SetKeywordTexts(std::make_unique<lanTXTtype>("EN"));
  std::string formula = "1+23";
  RunEditor(formula, 0, [&](TFormulaEditor& d) {
    auto pressAt = [](TListBox* list, QPoint at) {
      harness::Tap(list->List()->viewport()->mapTo(harness::ScreenWidget(), at));
    };
    ASSERT_GT(d.liOps->Items().Count(), 2);
    ASSERT_FALSE(d.liOps->Items()[0].empty());
    d.id_edit->SetSelStart(1);
    d.id_edit->SetSelLength(1);
    const QRect first = d.liOps->List()->visualItemRect(d.liOps->List()->item(0));
    pressAt(d.liOps, first.center());
    EXPECT_EQ(d.id_edit->Caption(), "1" + d.liOps->Items()[0] + "23") << "the tapped item replaces the selection";
    EXPECT_EQ(d.liOps->ItemIndex(), -1) << "ready to be tapped again";
    d.id_edit->SetSelStart(1 + static_cast<int32_t>(d.liOps->Items()[0].size()));
    d.id_edit->SetSelLength(2);
    const QRect last = d.liOps->List()->visualItemRect(d.liOps->List()->item(d.liOps->Items().Count() - 1));
    ASSERT_LT(last.bottom() + 5, d.liOps->List()->viewport()->height());
    pressAt(d.liOps, QPoint(last.center().x(), last.bottom() + 5));
    EXPECT_EQ(d.id_edit->Caption(), "1" + d.liOps->Items()[0]) << "no item: the selection goes";
  });
}

TEST_F(FormulaEditorTest, TheErrorIsMarkedByCharacters) {
  std::string formula = "Höhe+*2";
  RunEditor(formula, 7, [&](TFormulaEditor& d) {  // byte 7 is the "*", character 6
    EXPECT_EQ(d.id_edit->SelStart(), 5);
  });
}

TEST_F(FormulaEditorTest, ConstantsInFileOrderAndTheirValueAppended) {
  WriteConstants(
      "[types]\r\nno=1\r\n[type1]\r\nname=Physics\r\nno=3\r\nsection=phys\r\n"
      "[phys1]\r\nsymbol=c\r\nvalue=299792458\r\nunit=m/s\r\nquantity=light\r\n"
      "[phys2]\r\nsymbol=g\r\nvalue=9.81\r\nunit=m/s2\r\nquantity=gravity\r\n"
      "[phys3]\r\nsymbol=e\r\nvalue=1.6E-19\r\nunit=C\r\nquantity=charge\r\n");
  std::string formula = "x*";
  RunEditor(formula, 0, [&](TFormulaEditor& d) {
    d.id_edit->SetSelStart(0);
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* db = Shown<TDatabaseDlg>(hwnd);
      ASSERT_NE(db, nullptr);
      ASSERT_EQ(db->grid->RowCount(), 4) << "the header and three constants";
      EXPECT_EQ(db->grid->Cells(0, 0), Lstr(5531));
      EXPECT_EQ(db->grid->Cells(0, 1), "c");
      EXPECT_EQ(db->grid->Cells(0, 3), "e");
      EXPECT_EQ(db->grid->Cells(3, 3), "charge");
      EXPECT_EQ(db->grid->Row(), 1);
      EXPECT_TRUE(harness::MatchesGolden(platform::DeviceScreen::Instance().Grab(), Goldens(), "constants"));
      db->grid->SetRow(2);
      Tap(db->capOKBtn);  // the caption bar's OK hands back the row
    });
    d.DatabaseBtnClick(nullptr);
    EXPECT_EQ(d.id_edit->Caption(), "x*9.81");
  });
}

TEST_F(FormulaEditorTest, AnEmptyListAppendsNothing) {
  WriteConstants("");
  std::string formula = "x";
  RunEditor(formula, 0, [&](TFormulaEditor& d) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* db = Shown<TDatabaseDlg>(hwnd);
      ASSERT_NE(db, nullptr);
      EXPECT_EQ(db->grid->RowCount(), 2) << "one empty row";
      EXPECT_EQ(db->grid->Cells(1, 1), "");
      db->SelectBtn->Click();  // beside the visible area, as the form has it
    });
    d.DatabaseBtnClick(nullptr);
    EXPECT_EQ(d.id_edit->Caption(), "x");
  });
}

}  // namespace
