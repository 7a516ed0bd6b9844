// The power dialog and the title dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/collections/KestoColl.h"
#include "foundation/text/LanguageFile.h"
#include "platform/ce/PowerStatus.h"
#include "platform/win/qt/ModalLoop.h"
#include "shell/dialogs/BackLightDlgU.h"
#include "shell/dialogs/ChangeDlgU.h"
#include "shell/dialogs/PicChangeDlgU.h"
#include "shell/tests/dialogs/DialogFixture.h"
#include "shell/utilities/UiUtilities.h"

namespace {

const std::string kBacklight = "ControlPanel\\Backlight";

int32_t Stored(const char* name) { return RegReadInteger(platform::HKEY_CURRENT_USER, kBacklight, name); }
void Store(const char* name, int32_t value) { RegWriteInteger(platform::HKEY_CURRENT_USER, kBacklight, name, value, true); }

class BackLightDlgTest : public DialogTest {
protected:
  void TearDown() override {
    platform::ReloadPowerStatus();
    DialogTest::TearDown();
  }
};

TEST_F(BackLightDlgTest, TheListsShowTheStoredTimeOutsAndOkWritesTheChosenOnes) {
  Store("UseBattery", 1);
  Store("BatteryTimeout", 45);
  Store("UseExt", 0);
  Store("ACTimeout", 300);
  platform::SYSTEM_POWER_STATUS_EX status;
  status.ACLineStatus = platform::AC_LINE_OFFLINE;
  status.BatteryLifePercent = platform::BATTERY_PERCENTAGE_UNKNOWN;
  platform::SetPowerStatus(status);
  auto* dialog = Create<TBackLightDlg>(nullptr);
  platform::ScriptNextModalLoop([&](platform::HWND) {
    harness::Settle();
    EXPECT_EQ(dialog->cb_battery->Text(), "1 minute") << "the first time-out of at least 45 s";
    EXPECT_EQ(dialog->cb_power->Items().Count(), 9);
    EXPECT_EQ(dialog->cb_power->Text(), "Never") << "mains not used";
    EXPECT_TRUE(dialog->st_bat->Visible());
    EXPECT_TRUE(dialog->st_PercentUnknown->Visible()) << "charge 255";
    EXPECT_FALSE(dialog->id_percent->Visible());
    EXPECT_FALSE(dialog->st_ac->Visible());
    EXPECT_FALSE(dialog->capKeyboardBtn->Visible()) << "no keyboard in this dialog";
    EXPECT_TRUE(dialog->batTimer->Enabled());

    platform::SYSTEM_POWER_STATUS_EX mains;
    mains.BatteryFlag = platform::BATTERY_FLAG_CHARGING;
    platform::SetPowerStatus(mains);
    dialog->batTimerTimer(dialog->batTimer);
    EXPECT_TRUE(dialog->st_ac->Visible());
    EXPECT_TRUE(dialog->st_charging->Visible());
    EXPECT_FALSE(dialog->st_bat->Visible());
    platform::SetPowerStatusFailure();
    dialog->batTimerTimer(dialog->batTimer);
    EXPECT_FALSE(dialog->st_ac->Visible());
    EXPECT_FALSE(dialog->st_charging->Visible());

    dialog->cb_battery->SetItemIndex(8);
    dialog->cb_power->SetItemIndex(0);
    Tap(dialog->capOKBtn);
  });
  EXPECT_EQ(ExecuteDialog(dialog), mrOk);
  EXPECT_EQ(Stored("UseBattery"), 1);
  EXPECT_EQ(Stored("BatteryTimeout"), 1800) << "\"30 minutes\"";
  EXPECT_EQ(Stored("UseExt"), 0);
}

TEST_F(BackLightDlgTest, ASourceSwitchedOnWithoutATimeOutIsSwitchedOffAtStart) {
  Store("UseBattery", 1);
  Store("BatteryTimeout", -1);
  Store("UseExt", 1);
  Store("ACTimeout", 60);
  RepairBacklightSettings();
  EXPECT_EQ(Stored("UseBattery"), 0);
  EXPECT_EQ(Stored("UseExt"), 1);
  for (auto [seconds, index] : {std::pair{0u, 0}, {45u, 3}, {1800u, 8}, {5000u, 8}, {0xFFFFFFFFu, 8}})
    EXPECT_EQ(BacklightTimeoutIndex(seconds), index) << seconds;
}

// ---- title dialogs --------------------------------------------------------------------------

class TitleDlgTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (const char* name : {"Beaker", "Flask", "Pipette"}) table.InsertObject(std::make_unique<TKestoObject>(name));
    flask = table.FindByName("Flask");
  }

  // Runs the dialog, puts the title into it and taps OK (or Cancel); a dialog that stays open
  // is cancelled then.
  int32_t Rename(TPicAnimChange* dialog, const std::string& title, bool cancel = false) {
    const std::string before = dialog->Element->Name();
    platform::ScriptNextModalLoop([&, dialog](platform::HWND) {
      harness::Settle();
      EXPECT_EQ(dialog->Caption(), "Rename the picture");
      EXPECT_EQ(dialog->id_picoms->Text(), before) << "the element's name";
      EXPECT_TRUE(dialog->id_picoms->Focused());
      dialog->id_picoms->SetText(title);
      Tap(cancel ? dialog->capCancelBtn : dialog->capOKBtn);
      if (dialog->ModalResult() == mrNone) {
        stayedOpen = true;
        EXPECT_TRUE(dialog->id_picoms->Focused());
        dialog->SetModalResult(mrCancel);
      }
    });
    return ExecuteDialog(dialog);
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < table.Count; ++i) names.push_back(table.ItemAt(i)->Name());
    return names;
  }

  TKestoColl table{10, 10};
  TKestoObject* flask = nullptr;
  bool stayedOpen = false;
};

TEST_F(TitleDlgTest, ANewTitleIsTakenAndSortedInItsOwnNameToo) {
  EXPECT_EQ(Rename(Create<TPicChangeDlg>(nullptr, "Rename the picture", flask, &table), "Zinc"), mrOk);
  EXPECT_EQ(flask->Name(), "Zinc");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Beaker", "Pipette", "Zinc"})) << "in its sorted place";
  EXPECT_EQ(Rename(Create<TChangeDlg>(nullptr, "Rename the picture", flask = table.FindByName("Zinc"), &table), "Zinc"),
            mrOk)
      << "its own name";
  EXPECT_EQ(Rename(Create<TPicChangeDlg>(nullptr, "Rename the picture", flask, &table), "PIPETTE"), mrOk)
      << "the table's own comparison tells it from \"Pipette\"";
  EXPECT_TRUE(harness::Shell().Boxes.empty());
}

TEST_F(TitleDlgTest, AnEmptyOrTakenTitleIsRefusedAndCancelChangesNothing) {
  const struct {
    std::string title;
    int text, caption;
  } cases[] = {{"", 505, 289}, {"Beaker", 380, 379}};
  for (const auto& c : cases) {
    stayedOpen = false;
    harness::Shell().Boxes.clear();
    EXPECT_EQ(Rename(Create<TPicChangeDlg>(nullptr, "Rename the picture", flask, &table), c.title), mrCancel);
    EXPECT_TRUE(stayedOpen) << c.title;
    ASSERT_EQ(harness::Shell().Boxes.size(), 1u) << c.title;
    EXPECT_EQ(harness::Shell().Boxes[0].Text, Lstr(static_cast<uint16_t>(c.text)));
    EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(static_cast<uint16_t>(c.caption)));
    EXPECT_EQ(harness::Shell().Boxes[0].Flags, 16u);
  }
  EXPECT_EQ(Rename(Create<TPicChangeDlg>(nullptr, "Rename the picture", flask, &table), "Zinc", true), mrCancel);
  EXPECT_EQ(flask->Name(), "Flask");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Beaker", "Flask", "Pipette"}));
}

TEST_F(TitleDlgTest, ThePictureDialogHidesItsEditButtonAndTheTitleTakesObjectNames) {
  auto* dialog = Create<TPicChangeDlg>(nullptr, "Rename the picture", flask, &table);
  auto* edit = dynamic_cast<tValidEdit*>(dialog->id_picoms);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->validatorType(), vtObjectNames);
  EXPECT_TRUE(dialog->EditBtn->Visible()) << "until laid out";
  dialog->Setup();
  EXPECT_FALSE(dialog->EditBtn->Visible());
  dialog->Free();
  auto* notes = Create<TChangeDlg>(nullptr, "Rename the note", flask, &table);
  EXPECT_FALSE(notes->EditBtn->Visible());
  notes->Free();
}

}  // namespace
