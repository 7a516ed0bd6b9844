// The manual entry as the tables ask for it: five quantities at a time, typed on the numeric
// panel; an empty row is no value, and a cancel keeps what was confirmed before.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/measurement/MeasureColl.h"
#include "data/tests/tables/TablesFixture.h"
#include "foundation/text/LanTXTtype.h"
#include "measure_ui/run/GetManualsDlgU.h"
#include "measure_ui/startup/MeasureUiStartup.h"
#include "platform/sip/InputPanel.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/tests/dialogs/DialogFixture.h"
#include "testing/ShownForms.h"

namespace {

class ManualEntryTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    harness::WriteLanguageFiles(root_ / "AppFlash/KestoCE", TableSecondKeywords);
    SetKeywordTexts(std::make_unique<lanTXTtype>("EN"));
    ASSERT_TRUE(CurrentKeywordTexts()->Loaded);
    harness::ChangeDataServices([](TDataServices& s) { AddMeasureUiServices(s); });
    SetCurrentActivity(&activity_);
    SetCurrentMeasurement(std::make_unique<tMeasureColl>());
    CurrentMeasurement()->AddValue(0, 1.0, ValueStatus::Valid);
    CurrentMeasurement()->AddValue(1, 0.0, ValueStatus::Valid);
    auto columns = std::make_unique<TColumnCollection>(10, 10, -1);
    Add(*columns, "t", ChanKind::Sensor, AxisX);
    columns->Column(0)->LocateChannel(CurrentMeasurement());
    for (int i = 1; i <= 7; ++i) Add(*columns, "q" + std::to_string(i), ChanKind::ValueList, AxisY1, "u" + std::to_string(i));
    auto table = std::make_unique<TTable>("Manual", std::move(columns), true, false, false, false, 0, nullptr);
    table_ = table.get();
    ASSERT_EQ(activity_.Tables.InsertObject(std::move(table)), nullptr);
    table_->Columns->UpdateRowCount(1);
  }

  void TearDown() override {
    activity_.Tables.FreeAll();
    SetCurrentActivity(nullptr);
    DialogTest::TearDown();
  }

  static void Add(TColumnCollection& columns, const std::string& name, uint8_t kind, uint8_t axis,
                  const std::string& unit = "") {
    columns.InsertColumn(std::make_unique<TColumnType>(name, unit,
                                                       std::make_unique<TChanDescription>(kind, 0, "", nullptr), 2,
                                                       0.0, 10.0, 1, 1, 1, 3, 0, 0, false, false, false, axis, 1, 0));
  }
  TValueRecord Cell(int32_t column) {
    TValueRecord r{};
    r.Value = table_->Columns->Value(column, 1, r.Status, CurrentMeasurement(), -1, 0);
    return r;
  }
  // Taps the text on the numeric panel into the edit.
  static void TypeOnPanel(TEdit* edit, const std::string& text) {
    edit->SetFocus();
    edit->Click();
    harness::Settle();
    ASSERT_EQ(CurrentPanelMode(), 1) << "the numeric panel";
    for (char c : text) harness::Tap(platform::InputPanelKeyCentre(std::string(1, c)));
  }
  // The dialog alone: the input panel covers the screen's bottom.
  static bool Matches(const TControl& dialog, const std::string& name) {
    return harness::MatchesGolden(dialog.Widget()->grab().toImage(), std::filesystem::path(KESTO_TEST_DATA) / "golden",
                                  name);
  }

  TablesActivity activity_;
  TTable* table_ = nullptr;
};

TEST_F(ManualEntryTest, SevenQuantitiesAreAskedFiveThenTwoAndAnEmptyRowIsNoValue) {
  int shown = 0;
  std::function<void(platform::HWND)> second = [&](platform::HWND hwnd) {
    harness::Settle();
    ++shown;
    auto* d = ShownForm<measure_ui::TGetManualsDlg>(hwnd);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->RowCount, 2);
    EXPECT_EQ(d->NameLabels[1]->Caption(), "q7");
    EXPECT_FALSE(d->Edits[2]->Visible());
    EXPECT_EQ(d->Height(), d->capPanel->Height() + 76 + 5) << "just below the second row";
    EXPECT_GT(d->OKBtn->Top(), d->Height()) << "only the caption bar's OK";
    EXPECT_TRUE(Matches(*d, "manual-entry-two"));
    TypeOnPanel(d->Edits[0], "-1.5");
    Tap(d->capOKBtn);
  };
  platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
    harness::Settle();
    ++shown;
    auto* d = ShownForm<measure_ui::TGetManualsDlg>(hwnd);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Manual");
    EXPECT_EQ(d->RowCount, 5);
    EXPECT_EQ(d->NameLabels[0]->Caption(), "q1");
    EXPECT_EQ(d->UnitLabels[4]->Caption(), "u5");
    EXPECT_TRUE(d->OKBtn->Visible());
    EXPECT_LT(d->OKBtn->Top() + d->OKBtn->Height(), d->Height()) << "the buttons below the fifth row";
    EXPECT_TRUE(d->Edits[0]->Focused());
    TypeOnPanel(d->Edits[0], "12.5");
    for (size_t i = 1; i < 4; ++i) TypeOnPanel(d->Edits[i], std::to_string(i));
    EXPECT_TRUE(Matches(*d, "manual-entry-five"));
    platform::ScriptNextModalLoop(second);
    Tap(d->capOKBtn);
  });
  table_->AskManualValues(0, 1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Cell(2).Status, ValueStatus::Valid);
  EXPECT_EQ(Cell(2).Value, 12.5);
  EXPECT_EQ(Cell(5).Value, 3.0);
  EXPECT_EQ(Cell(6).Status, ValueStatus::EmptyRow) << "the fifth row left empty";
  EXPECT_EQ(Cell(7).Value, -1.5);
  EXPECT_EQ(Cell(8).Status, ValueStatus::EmptyRow);
  EXPECT_EQ(CurrentPanelMode(), 0) << "the panel goes with the dialog";
}

TEST_F(ManualEntryTest, CancellingTheSecondDialogKeepsTheFirstFive) {
  platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
    harness::Settle();
    auto* d = ShownForm<measure_ui::TGetManualsDlg>(hwnd);
    ASSERT_NE(d, nullptr);
    for (size_t i = 0; i < 5; ++i) d->Edits[i]->SetText(std::to_string(i + 1));
    platform::ScriptNextModalLoop([](platform::HWND hwnd2) {
      harness::Settle();
      auto* d2 = ShownForm<measure_ui::TGetManualsDlg>(hwnd2);
      ASSERT_NE(d2, nullptr);
      d2->Edits[0]->SetText("9");
      Tap(d2->capCancelBtn);
    });
    Tap(d->capOKBtn);
  });
  table_->AskManualValues(0, 1);
  for (int32_t c = 2; c <= 6; ++c) EXPECT_EQ(Cell(c).Value, c - 1.0) << c;
  EXPECT_EQ(Cell(7).Status, ValueStatus::EmptyRow) << "cancelled";
  EXPECT_EQ(Cell(8).Status, ValueStatus::EmptyRow);
}

}  // namespace
