// Sensors plugged, pulled and swapped on the image's built-in port driver and the simulated board,
// with detection passes 2.2 s apart as the main window makes them, the box window on the screen.
// The board follows data/hardware.ini: its schedule starts again every 20 s and the board lives as
// long as the test program, so each test begins at the start of a period (board time comes from
// the hardware library the driver loaded). The driver's clock runs 5 times real time.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "document/settings/ProgramSettings.h"
#include "drivers/kit/DriverInterface.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxes/BoardList.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/ActuatorWindow.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/Actuator.h"
#include "interface/sensors/SenLaF.h"
#include "interface/tests/boxwindow/ActivitySaving.h"
#include "platform/ce/Clock.h"
#include "shell/boxwindow/BoxWindowFrame.h"
#include "shell/tests/ShellFixture.h"
#include "testing/RecordingShell.h"

namespace {

namespace fs = std::filesystem;

constexpr double Period = 20.0;       // board seconds of the plug schedule
constexpr double PassInterval = 2.2;  // every 11th idle tick of 200 ms
// The passes of a period: 3.0 (ports plugged again at the start have settled), 5.2, 7.4 (the
// force sensor out since 6.3 s), 9.6, 11.8 (back since 10.7 s, settling), 14.0 (seen), 16.2
// (port 4 swapped at 15 s, settling: the driver recognises it), 18.4 (seen).
constexpr double FirstPassAt = 3.0, UnplugPass = 7.4, ReplugPass = 14.0, SwapSettling = 16.2, SwapPass = 18.4;
constexpr int ClockRate = 5;
constexpr int32_t Force = 3, Swapped = 4;
constexpr int IdYes = 6, IdNo = 7;

using TickProc = int32_t (*)();

class PlugTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    const fs::path image(KESTO_DEVICE_DIR);
    if (!fs::exists(image / "AppFlash/KestoCE/BexilCE.so")) GTEST_SKIP() << "the device image holds no BexilCE.so";
    for (const char* folder : {"AppFlash", "DataFlash"})
      fs::copy(image / folder, root_ / folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(KESTO_TEST_DATA) / "hardware.ini", root_ / "hardware.ini",
                  fs::copy_options::overwrite_existing);
    // The driver's own copy of the platform layer finds the device root and its clock here; the
    // test program's clock has taken its rate before, so that it keeps it.
    (void)platform::GetTickCount();
    ::setenv("KESTO_DEVICE_ROOT", root_.c_str(), 1);
    ::setenv("KESTO_PROGRAM_FOLDER", (root_ / "AppFlash/KestoCE").c_str(), 1);
    ::setenv("KESTO_CLOCK_RATE", std::to_string(ClockRate).c_str(), 1);
    harness::Shell().Install();
    ASSERT_TRUE(LoadSettings());
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    CreateGlobalSensors();
    LoadDriverList();
    // An activity without sensors: detection connects them.
    std::ofstream(root_ / "DataFlash" / "plug.ini") << "[BoxWindow]\nSensors=0\n";
    box_ = CreateBoxWindow(nullptr, "\\AppFlash\\KestoCE\\Boxes\\Bexil4.box", "\\DataFlash\\plug.ini", "", false,
                           false, true);
    ASSERT_NE(box_, nullptr);
    ASSERT_NE(box_->Board(), nullptr);
    std::vector<uint8_t> options(DRV_OPTIONS_SIZE);
    options[DRV_OPT_METHOD] = 1;
    box_->Board()->SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
    // The hardware library the driver loaded, by its name.
    sdk_ = ::dlopen("BexilSDK.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(sdk_, nullptr) << "the driver has loaded its hardware library";
    tick_ = reinterpret_cast<TickProc>(::dlsym(sdk_, "QZGetTimertick"));
    ASSERT_NE(tick_, nullptr);
    frame_ = new TBoxWindowFrame(*box_);
    box_->Show();
    harness::Settle();
    box_->ClearChanged();
    harness::Shell().Answers.clear();
  }

  void TearDown() override {
    delete frame_;
    box_.reset();
    harness::Settle();
    DropMeasurement();
    ShutdownInterface();
    if (sdk_) ::dlclose(sdk_);
    FreeGlobalSensors();
    ReleaseSensorLibraryTexts();
    ResetProgramSettings();
    ::unsetenv("KESTO_DEVICE_ROOT");
    ::unsetenv("KESTO_PROGRAM_FOLDER");
    ::unsetenv("KESTO_CLOCK_RATE");
    ShellTest::TearDown();
  }

  double BoardSeconds() const { return tick_() / 1000.0; }

  // Waits for the start of a period: this one when it has only just begun, else the next.
  void BeginPeriod() {
    const double now = BoardSeconds();
    start_ = std::floor(now / Period) * Period;
    if (now - start_ > 0.5) start_ += Period;
    next_ = FirstPassAt;
    ASSERT_TRUE(Reach(0.0));
  }
  // Waits for board time `Phase` of the period begun, and answers false (after a failure) when
  // that moment has already passed or never comes: a bounded wait.
  ::testing::AssertionResult Reach(double Phase) {
    const double at = start_ + Phase;
    if (BoardSeconds() > at + 1.0) return ::testing::AssertionFailure() << "too late for " << Phase << " s";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (BoardSeconds() < at) {
      if (std::chrono::steady_clock::now() > limit)
        return ::testing::AssertionFailure() << "the board's clock did not reach " << at << " s";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
  }
  // The passes of the period up to Phase, 2.2 s apart from the first.
  ::testing::AssertionResult PassesThrough(double Phase) {
    for (; next_ <= Phase + 1e-6; next_ += PassInterval) {
      if (auto reached = Reach(next_); !reached) return reached;
      // As the main window's tick: the read-outs, then detection.
      box_->UpdateInputs();
      box_->ApplyDetection();
    }
    harness::Settle();
    return ::testing::AssertionSuccess();
  }

  // The four ports detected on the first pass of a period.
  void FirstPass() {
    BeginPeriod();
    ASSERT_TRUE(PassesThrough(FirstPassAt));
    for (int32_t p = 1; p <= 4; ++p) {
      SCOPED_TRACE(p);
      const tactuatorwindow* w = box_->WindowAt(p);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->Detected) << "connected with mode 1";
      EXPECT_EQ(w->Brush, PositionBrush::D);
      EXPECT_NE(w->Hint().find(Lstr(14006)), std::string::npos);
      EXPECT_TRUE(box_->DetectedMatchesAt(p));
      ASSERT_NE(frame_->FrameOf(w), nullptr);
      EXPECT_TRUE(frame_->FrameOf(w)->isVisible());
    }
    EXPECT_EQ(box_->WindowAt(Force)->GetDescription()->FileName, "*K60A");
    EXPECT_FALSE(box_->GetChanged());
  }

  // Port 1 zeroed, port 2 in millivolts.
  void SetPortsOneAndTwo() {
    box_->WindowAt(1)->SetZeroShift(0.0);
    box_->WindowAt(2)->SetCalibrationIndex(2);
  }
  void ExpectPortsOneAndTwoKept() {
    EXPECT_NEAR(box_->CurrentValueAt(1), 0.0, 0.01) << "port 1 keeps its zero";
    EXPECT_NEAR(box_->CurrentValueAt(2), 2500.0, 5.0) << "port 2 keeps its millivolt range";
  }

  // The box window as the next tick shows it.
  QImage Grab() const {
    box_->UpdateInputs();
    harness::Settle();
    return frame_->grab().toImage();
  }
  std::vector<harness::TShownBox>& Asked() const { return harness::Shell().Boxes; }

  std::unique_ptr<TBoxWindow> box_;
  TBoxWindowFrame* frame_ = nullptr;
  void* sdk_ = nullptr;
  TickProc tick_ = nullptr;
  double start_ = 0;  // board seconds of the period begun
  double next_ = 0;   // its next pass
};

TEST_F(PlugTest, SensorsComeAndGoWithTheirPlugsAndKeepTheOthersSettings) {
  FirstPass();
  EXPECT_TRUE(harness::MatchesGolden(Grab(), KESTO_TEST_DATA "/golden", "plug_first_pass"));
  SetPortsOneAndTwo();
  const tactuatorwindow* force = box_->WindowAt(Force);

  // Pulled out without measured values: its window goes without a question.
  ASSERT_TRUE(PassesThrough(UnplugPass));
  EXPECT_EQ(box_->WindowAt(Force), nullptr);
  EXPECT_EQ(frame_->FrameOf(force), nullptr);
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(box_->DetectedTextAt(Force), "(nothing connected)");
  EXPECT_TRUE(harness::MatchesGolden(Grab(), KESTO_TEST_DATA "/golden", "plug_after_unplug"));

  // Plugged in again: connected once, and the other ports keep their zero and range.
  ASSERT_TRUE(PassesThrough(ReplugPass));
  const tactuatorwindow* back = box_->WindowAt(Force);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->Detected);
  ExpectPortsOneAndTwoKept();
  ASSERT_TRUE(PassesThrough(ReplugPass + PassInterval));
  EXPECT_EQ(box_->WindowAt(Force), back) << "connected once";

  // Port 4's voltage sensor swapped for a force sensor: one pass, never empty between.
  const tactuatorwindow* voltage = box_->WindowAt(Swapped);
  ASSERT_TRUE(PassesThrough(SwapSettling));
  EXPECT_EQ(box_->WindowAt(Swapped), voltage);
  ASSERT_TRUE(PassesThrough(SwapPass));
  ASSERT_NE(box_->WindowAt(Swapped), nullptr);
  EXPECT_EQ(box_->WindowAt(Swapped)->GetDescription()->FileName, "*K60A");
  EXPECT_TRUE(box_->WindowAt(Swapped)->Detected);
  ExpectPortsOneAndTwoKept();
  EXPECT_TRUE(Asked().empty());
  EXPECT_FALSE(box_->GetChanged());
}

TEST_F(PlugTest, ASensorWithMeasuredValuesIsKeptWhenTheQuestionIsAnsweredNo) {
  FirstPass();
  box_->WindowAt(Force)->SetZeroShift(0.0);
  MeasurementWithValueAt(Force);
  tactuatorwindow* force = box_->WindowAt(Force);
  harness::Shell().Answers = {IdNo};
  ASSERT_TRUE(PassesThrough(UnplugPass));
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Text, LstrFmt(14004, force->GetDescription()->Name));
  EXPECT_EQ(Asked()[0].Caption, LstrFmt(14005, box_->box->Position(Force)->GroupName));
  ASSERT_EQ(box_->WindowAt(Force), force);
  EXPECT_FALSE(force->Detected);
  EXPECT_TRUE(force->Pinned);
  ASSERT_NE(force->HomePlace, nullptr);
  bool inASlot = false;
  for (int32_t k = 1; k <= box_->SensorSlotCount(); ++k) inASlot |= box_->SlotDescription(k) == force->GetDescription();
  EXPECT_TRUE(inASlot) << "a copy of its description on the shelf";

  // Plugged in again, the kept sensor stays as it is, zero and all, and is not asked about again.
  ASSERT_TRUE(PassesThrough(ReplugPass));
  EXPECT_EQ(box_->WindowAt(Force), force);
  EXPECT_NEAR(box_->CurrentValueAt(Force), 0.0, 0.05) << "its zero is given back after the recognition";
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_FALSE(box_->GetChanged());
}

TEST_F(PlugTest, ASensorWithMeasuredValuesGoesWhenTheQuestionIsAnsweredYes) {
  FirstPass();
  MeasurementWithValueAt(Force);
  harness::Shell().Answers = {IdYes};
  ASSERT_TRUE(PassesThrough(UnplugPass));
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_EQ(box_->WindowAt(Force), nullptr);
  ASSERT_TRUE(PassesThrough(ReplugPass));
  const tactuatorwindow* back = box_->WindowAt(Force);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->Detected);
  ASSERT_TRUE(PassesThrough(ReplugPass + PassInterval));
  EXPECT_EQ(box_->WindowAt(Force), back);
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_FALSE(box_->GetChanged());
}

}  // namespace
