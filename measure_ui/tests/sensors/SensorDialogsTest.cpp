// The sensor dialogs on the example activity, measured by the built-in port driver on the
// simulated board: the settings' tabs, ranges and shown flag, zero and set to value, a range
// change over measured data, a sensor window freed under the open dialog, and the user
// calibration's rows and states.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "data/measurement/ChanDescription.h"
#include "interface/driver/Board.h"
#include "measure_ui/sensors/SensorDialogs.h"
#include "measure_ui/tests/sensors/SensorPaneFixture.h"
#include "platform/win/qt/ModalLoop.h"
#include "testing/ShownForms.h"

namespace {

class SensorDialogsTest : public SensorPaneTest {
protected:
  void SetUp() override {
    SensorPaneTest::SetUp();
    if (IsSkipped()) return;
    SteadyForce();
    box_ = OpenActivity();
    ASSERT_NE(box_, nullptr);
    pane_ = MakePane(box_);
  }

  // Runs the settings dialog on position P with Script inside its modal loop, then closes it.
  void Settings(int32_t P, const std::function<void(TSensorSettingsDlg&)>& Script) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* d = ShownForm<TSensorSettingsDlg>(hwnd);
      ASSERT_NE(d, nullptr);
      Script(*d);
      if (d->ModalResult() == mrNone) d->SetModalResult(mrOk);
    });
    ExecuteDialog(Create<TSensorSettingsDlg>(pane_, P, box_));
  }

  // Runs the calibration dialog on position P with Script inside its modal loop; its result.
  int32_t Calibration(int32_t P, const std::function<void(TAdvancedSettings&)>& Script,
                      TCalibrationDriver* Driver = nullptr) {
    platform::ScriptNextModalLoop([&](platform::HWND hwnd) {
      harness::Settle();
      auto* d = ShownForm<TAdvancedSettings>(hwnd);
      ASSERT_NE(d, nullptr);
      Script(*d);
      if (d->ModalResult() == mrNone) d->SetModalResult(mrOk);
    });
    return ExecuteDialog(Create<TAdvancedSettings>(pane_, P, box_, Driver));
  }

  // The next "Set to Value" dialog gets Text and ends with Result.
  static void AnswerSetToValue(const std::string& Text, TModalResult Result) {
    platform::ScriptNextModalLoop([=](platform::HWND hwnd) {
      harness::Settle();
      auto* d = ShownForm<TSetToValueDlg>(hwnd);
      ASSERT_NE(d, nullptr);
      d->idValue->SetText(Text);
      d->SetModalResult(Result);
    });
  }

  // A measured point of position P in the current run.
  static void MeasuredPoint(int32_t P) {
    tMeasureColl* run = CurrentMeasurement();
    ASSERT_NE(run, nullptr);
    run->AddValue(0, 0.0, 0);
    TChanDescription sensor(ChanKind::Sensor, static_cast<uint16_t>(P), "", nullptr);
    (void)run->FindOrAddChannel(sensor);
    int32_t channel = -1;
    ASSERT_TRUE(run->Search(&sensor, channel));
    run->AddValue(channel, 1.0, 0);
  }

  // The image's hardware file with a steady force on port 2, so that its readings, and the tile
  // that shows them, are the same in every run.
  void SteadyForce() {
    std::ifstream in(root_ / "hardware.ini");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string noise = "Signal = noise\nMean = 2000\nDeviation = 40\nSeed = 1\n";
    const size_t at = text.find(noise);
    ASSERT_NE(at, std::string::npos) << "the force port's signal in the image's hardware file";
    text.replace(at, noise.size(), "Signal = constant\nValue = 2000\n");
    std::ofstream(root_ / "hardware.ini", std::ios::trunc) << text;
  }

  TBoxWindow* box_ = nullptr;
  TSensorQuad* pane_ = nullptr;
};

TEST_F(SensorDialogsTest, TheTabsAreTheMatchingAnalogSensorsAndTheRangesFollowTheSelectedOne) {
  Settings(2, [&](TSensorSettingsDlg& d) {
    EXPECT_EQ(d.Positions, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(d.Tabs->TabIndex(), 1);
    EXPECT_EQ(d.CurrentPosition, 2);
    EXPECT_EQ(d.id_SensorName->Caption(), box_->SensorDescriptionAt(2)->Name);
    // One calibration: one disabled entry of the description's range.
    EXPECT_EQ(d.RangesCombo->Items().Count(), 1);
    EXPECT_FALSE(d.RangesCombo->Enabled());
    // The only shown position of its group cannot be hidden.
    EXPECT_TRUE(d.ch_Enabled->Checked());
    EXPECT_FALSE(d.ch_Enabled->Enabled());
    EXPECT_FALSE(d.bu_reset->Enabled());
    EXPECT_TRUE(d.id_ValueLabel->Visible());
    EXPECT_NE(d.id_ValueLabel->Caption().find(" N"), std::string::npos) << d.id_ValueLabel->Caption();
    EXPECT_TRUE(harness::MatchesGolden(d.Widget()->grab().toImage(), Goldens(), "sensor-settings-force", 40, 400));
    // The voltage sensor: two ranges, the current one selected.
    d.Tabs->SetTabIndex(0);
    EXPECT_EQ(d.CurrentPosition, 1);
    EXPECT_EQ(d.RangesCombo->Items().Count(), 2);
    EXPECT_TRUE(d.RangesCombo->Enabled());
    EXPECT_EQ(d.RangesCombo->ItemIndex(), std::max(0, box_->WindowAt(1)->CalibrationIndex - 1));
  });
}

TEST_F(SensorDialogsTest, ARangeChangeOverMeasuredDataAsksFirstAndShowsTheNewUnitAtOnce) {
  MeasuredPoint(1);
  tactuatorwindow* voltage = box_->WindowAt(1);
  ASSERT_NE(voltage, nullptr);
  const std::string before = voltage->GetUnit();
  Settings(1, [&](TSensorSettingsDlg& d) {
    ASSERT_EQ(d.RangesCombo->Items().Count(), 2);
    const int32_t first = d.RangesCombo->ItemIndex();
    // No: the entry goes back and nothing changes.
    harness::Shell().Answers = {7};
    d.RangesCombo->SetItemIndex(1 - first);
    d.RangeChange();
    ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
    EXPECT_EQ(harness::Shell().Boxes[0].Text, LstrByName("ChangingRangeWarning"));
    EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(291));
    EXPECT_EQ(d.RangesCombo->ItemIndex(), first);
    EXPECT_EQ(voltage->GetUnit(), before);
    // Yes: the other range, its unit in the value and in the tile's line at once.
    harness::Shell().Answers = {6};
    d.RangesCombo->SetItemIndex(1 - first);
    d.RangeChange();
    EXPECT_EQ(voltage->CalibrationIndex, 2 - first);
    EXPECT_NE(voltage->GetUnit(), before);
    const std::string text = box_->FormatValueAt(1, 0.0, true, true, -1, false, "");
    EXPECT_NE(text.find(" " + voltage->GetUnit()), std::string::npos) << text;
    const std::string& line = pane_->Tiles[0]->LineTemplates[0];
    EXPECT_EQ(line.substr(line.size() - voltage->GetUnit().size()), voltage->GetUnit());
    EXPECT_EQ(d.PreviousRangeIndex, 1 - first);
  });
}

TEST_F(SensorDialogsTest, ZeroAndAValueShiftTheReadingAndResetRemovesTheShift) {
  Settings(2, [&](TSensorSettingsDlg& d) {
    tactuatorwindow* force = box_->WindowAt(2);
    ASSERT_NE(force, nullptr);
    Tap(d.bu_SetToZero);
    EXPECT_TRUE(force->ExtraShiftSet);
    EXPECT_TRUE(d.bu_reset->Enabled());
    Tap(d.bu_reset);
    EXPECT_FALSE(force->ExtraShiftSet);
    EXPECT_FALSE(d.bu_reset->Enabled());
    // A value typed in: the reading shows it.
    AnswerSetToValue("25", mrOk);
    Tap(d.bu_SetTo);
    EXPECT_TRUE(force->ExtraShiftSet);
    EXPECT_NEAR(force->GetValue(), 25.0, 1e-9);
    EXPECT_EQ(box_->FormatValueAt(2, 0.0, true, true, -1, false, "").rfind("25", 0), 0u);
    (void)Painted(pane_);
    EXPECT_NEAR(force->GetValue(), 25.0, 1e-9) << "a new reading, shifted";
    EXPECT_TRUE(harness::MatchesGolden(pane_->Tiles[1]->Widget()->grab().toImage(), Goldens(), "sensor-tile-set"));
    // Cancelled: nothing set, but Reset is offered all the same.
    Tap(d.bu_reset);
    AnswerSetToValue("7", mrCancel);
    Tap(d.bu_SetTo);
    EXPECT_FALSE(force->ExtraShiftSet);
    EXPECT_TRUE(d.bu_reset->Enabled());
  });
}

TEST_F(SensorDialogsTest, ASensorWindowFreedUnderTheOpenDialogLeavesEveryButtonHarmless) {
  Settings(1, [&](TSensorSettingsDlg& d) {
    box_->FreeSensorWindowAt(1);
    EXPECT_EQ(box_->WindowAt(1), nullptr);
    d.UpdateValue();
    for (TButton* b : {d.bu_SetToZero, d.bu_SetTo, d.bu_reset, d.bu_adv}) b->Click();
    d.RangesCombo->SetItemIndex(0);
    d.RangeChange();
    d.EnabledClick();
    pane_->CheckAllSensors();
    (void)Painted(pane_);
    harness::Settle();
  });
  EXPECT_TRUE(harness::Shell().Boxes.empty());
}

TEST_F(SensorDialogsTest, WithoutAMatchingSensorTheDialogHasNoTabsAndSelectsNothing) {
  // The activity defines other sensors than those plugged at every position.
  for (int32_t p = 1; p <= 4; ++p) box_->WindowAt(p)->GetDescription()->FileName = "*OTHER";
  Settings(1, [&](TSensorSettingsDlg& d) {
    EXPECT_TRUE(d.Positions.empty());
    EXPECT_TRUE(d.Tabs->Tabs().empty());
    EXPECT_EQ(d.CurrentPosition, 0);
    EXPECT_TRUE(d.id_ValueLabel->Caption().empty());
    EXPECT_EQ(d.RangesCombo->Items().Count(), 0);
    d.UpdateValue();
    EXPECT_TRUE(d.id_ValueLabel->Caption().empty());
  });
}

// A sensor's user calibration as the driver keeps it: two points, a stored calibration, and the
// calls that refuse.
class ScriptedCalibration : public TCalibrationDriver {
public:
  uint8_t Points = 2;
  bool Stored = false;
  bool RefuseFinish = false;
  std::vector<std::pair<int32_t, double>> Set;
  uint8_t PointCount(int32_t) override { return Points; }
  bool HasCalibration(int32_t) override { return Stored; }
  bool Start(int32_t, double (&References)[4]) override {
    Set.clear();
    for (int k = 0; k < 4; ++k) References[k] = 12.5 * (k + 1);
    return true;
  }
  bool SetPoint(int32_t, int32_t Point, double Value) override {
    Set.emplace_back(Point, Value);
    return true;
  }
  bool Finish(int32_t) override {
    if (RefuseFinish) return false;
    Stored = !Set.empty();
    return true;
  }
  bool Delete(int32_t) override {
    Stored = false;
    return true;
  }
};

TEST_F(SensorDialogsTest, ACalibrationIsRecordedConfirmedRefusedAndDeletedAgain) {
  ScriptedCalibration driver;
  Calibration(2, [&](TAdvancedSettings& d) {
    for (int32_t k = 1; k <= MaxCalibrationPoints; ++k)
      EXPECT_EQ(d.Edits[static_cast<size_t>(k - 1)]->Visible(), k <= 2) << k;
    EXPECT_EQ(d.Edits[0]->Text(), "12.50") << "the reference with the sensor's decimals";
    EXPECT_FALSE(d.lb_Cannot->Visible());
    EXPECT_TRUE(d.lb_None->Visible());
    EXPECT_EQ(d.lb_None->Left(), d.lb_Defined->Left());
    EXPECT_FALSE(d.bu_Factory->Enabled());
    EXPECT_FALSE(d.bu_Set->Enabled());
    EXPECT_TRUE(d.capOKBtn->Visible());
    EXPECT_FALSE(d.capCancelBtn->Visible());
    EXPECT_TRUE(harness::MatchesGolden(d.Widget()->grab().toImage(), Goldens(), "sensor-calibration-rows", 40, 400));
    // An empty edit cannot be set.
    d.Edits[0]->SetText("");
    EXPECT_FALSE(d.SetButtons[0]->Enabled());
    d.Edits[0]->SetText("1");
    EXPECT_TRUE(d.SetButtons[0]->Enabled());
    // Recording: Cancel in the caption bar until the calibration is confirmed.
    d.Edits[0]->SetText("10");
    Tap(d.SetButtons[0]);
    EXPECT_FALSE(d.SetButtons[0]->Enabled());
    EXPECT_FALSE(d.Edits[0]->Enabled());
    EXPECT_TRUE(d.capCancelBtn->Visible());
    EXPECT_FALSE(d.capOKBtn->Visible());
    EXPECT_TRUE(d.bu_Set->Enabled());
    EXPECT_TRUE(d.bu_Reset->Enabled());
    d.Edits[1]->SetText("50%");
    Tap(d.SetButtons[1]);
    EXPECT_EQ(driver.Set, (std::vector<std::pair<int32_t, double>>{{1, 10.0}, {2, 50.0}}));
    // Refused: said so, and the calibration starts again unstored.
    driver.RefuseFinish = true;
    Tap(d.bu_Set);
    ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
    EXPECT_EQ(harness::Shell().Boxes[0].Text, LstrByName("ErrCannotCalibrate"));
    EXPECT_EQ(harness::Shell().Boxes[0].Caption, Lstr(289));
    EXPECT_FALSE(driver.Stored);
    EXPECT_TRUE(d.capOKBtn->Visible());
    EXPECT_TRUE(d.SetButtons[0]->Enabled());
    // Taken: "Already defined", and Factory calibration offered.
    driver.RefuseFinish = false;
    d.Edits[0]->SetText("10");
    Tap(d.SetButtons[0]);
    Tap(d.bu_Set);
    EXPECT_EQ(harness::Shell().Boxes.size(), 1u);
    EXPECT_TRUE(driver.Stored);
    EXPECT_TRUE(d.lb_Defined->Visible());
    EXPECT_FALSE(d.lb_None->Visible());
    EXPECT_TRUE(d.bu_Factory->Enabled());
    Tap(d.bu_Factory);
    EXPECT_FALSE(driver.Stored);
    EXPECT_TRUE(d.lb_None->Visible());
  }, &driver);
}

TEST_F(SensorDialogsTest, WithoutPointsOnlyCannotCalibrateShowsAndASwappedSensorEndsTheDialog) {
  // The board's sensors offer no user calibration.
  Calibration(2, [&](TAdvancedSettings& d) {
    EXPECT_TRUE(d.lb_Cannot->Visible());
    for (TControl* c : std::initializer_list<TControl*>{d.lb_Defined, d.lb_None, d.bu_Reset, d.bu_Set, d.bu_Factory,
                                                        d.Edits[0]})
      EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_TRUE(d.id_ValueLabel->Visible());
    EXPECT_NE(d.id_ValueLabel->Caption().find(" N"), std::string::npos) << d.id_ValueLabel->Caption();
  });
  EXPECT_TRUE(harness::Shell().Boxes.empty());
  // Another sensor at the position while points are recorded: the dialog ends, nothing stored.
  ScriptedCalibration driver;
  const int32_t result = Calibration(2, [&](TAdvancedSettings& d) {
    d.Edits[0]->SetText("10");
    Tap(d.SetButtons[0]);
    box_->WindowAt(2)->GetDescription()->FileName = "*OTHER";
    Tap(d.bu_Set);
    EXPECT_EQ(d.ModalResult(), mrCancel);
  }, &driver);
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(driver.Stored);
}

}  // namespace
