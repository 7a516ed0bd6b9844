// Runs of the example measuring activity from the main window on the recording driver in place of
// the built-in port driver, in virtual time: the driver answers as many points as the test says
// (point i at i * 100 s), so runs of minutes, event runs, a driver's maximum rate and a failing
// pane can be played through.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/file/ActivityFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/SenLaF.h"
#include "platform/ce/Clock.h"
#include "platform/win/ExceptionRouting.h"
#include "platform/win/Messages.h"
#include "platform/win/WinServices.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"
#include "shell/tests/run/RunOnMainWindow.h"
#include "shell/tests/run/model/MeasuredColumn.h"
#include "shell/tests/run/WatchingPane.h"
#include "shell/utilities/UiUtilities.h"

namespace {

namespace fs = std::filesystem;
using run_test::Column;

constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int32_t crHourGlass = -11;

class RecordedRunTest : public run_test::RunOnMainWindowTest {
protected:
  void SetUp() override {
    RunOnMainWindowTest::SetUp();
    program_ = root_ / "AppFlash/KestoCE";
    clock_ = std::make_unique<platform::ScopedClock>(virtual_);
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    CreateGlobalSensors();
  }

  void FreeRun() override {
    RunOnMainWindowTest::FreeRun();
    clock_.reset();
  }

  // The main window on the measuring activity, the recording driver standing in for the port
  // driver: Threaded, the one whose thread signals new data (the run's loop then ticks at once);
  // else the one without, which the loop polls every 100 ms of virtual time.
  TActivity* OpenOnRecordingDriver(bool Threaded) {
    fs::copy_file(fs::path(KESTO_TEST_LIBRARIES) / (Threaded ? "Recording.so" : "RecordingPlain.so"),
                  program_ / "BexilCE.so", fs::copy_options::overwrite_existing);
    window_ = Open();
    TActivity* activity = OpenMeasuringActivity();
    if (!activity) return nullptr;
    window_->SetBarMode(1);
    return activity;
  }

  // The driver's answers ("key=value" lines), read by the driver at each call.
  void Answers(const std::string& Lines) { std::ofstream(program_ / "BexilCE.ini", std::ios::trunc) << Lines; }
  void AnswerPoints(int32_t Points) { Answers("Points=" + std::to_string(Points) + "\n" + extra_); }
  // The driver's calls so far that begin with Prefix.
  std::vector<std::string> DriverCalls(const std::string& Prefix) const {
    std::vector<std::string> found;
    std::ifstream in(program_ / "BexilCE.log");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(Prefix, 0) == 0) found.push_back(line);
    return found;
  }

  int32_t Rows() const {
    tMeasureColl* m = CurrentMeasurement();
    return m && m->Count > 0 ? m->RowCount() : 0;
  }
  void ExpectIdle() {
    EXPECT_EQ(window_->BarMode(), 1);
    EXPECT_FALSE(RunActive());
    EXPECT_FALSE(InterfaceStarted());
    EXPECT_FALSE(StopRequested());
    EXPECT_FALSE(AutoStopRequested());
  }

  // The run clock's times of the recovery saves tried: each shows the hourglass.
  void RecordRecoveryAttempts() {
    TShellServices s = *ShellServices();
    s.ScreenCursor = [this, previous = s.ScreenCursor](int32_t Cursor) {
      if (Cursor == crHourGlass) attempts_.push_back(ClockTime());
      if (previous) previous(Cursor);
    };
    InstallShellServices(std::move(s));
  }
  fs::path Recovery(const char* Name) const { return root_ / "DataFlash/DataRecovery" / Name; }

  // A slow, long timed run: 1 per second for 10 minutes.
  static void TenMinutesAtOneHertz(toptionsrec& O) {
    O.LongFrequency = 1;
    O.NewFreqUnit = 0;
    O.Duration = 10.0;
    O.DurationUnit = 2;
    O.DurationMs = 600000;
  }
  // One point each second of the run clock until Seconds, then the stop button.
  void OnePointASecondUntil(double Seconds) {
    DuringTheRun([this, Seconds] {
      const int32_t due = static_cast<int32_t>(ClockTime());
      if (due != answered_) {
        answered_ = due;
        AnswerPoints(due);
      }
      if (ClockTime() < Seconds) return true;
      window_->stopButton->Click();
      return false;
    });
  }

  platform::VirtualClock virtual_;
  std::unique_ptr<platform::ScopedClock> clock_;
  fs::path program_;
  std::string extra_;
  int32_t answered_ = -1;
  std::vector<double> attempts_;
};

TEST_F(RecordedRunTest, ALongSlowRunKeepsARecoveryCopyAtItsFirstPointsThenEveryMinute) {
  TActivity* activity = OpenOnRecordingDriver(false);
  ASSERT_NE(activity, nullptr);
  TenMinutesAtOneHertz(activity->Options);
  RecordRecoveryAttempts();
  OnePointASecondUntil(605.0);
  window_->runButton->Click();
  ExpectIdle();
  EXPECT_GE(Rows(), 600);
  // At the first point, then once a minute while points come, and at the end.
  ASSERT_GE(attempts_.size(), 12u);
  EXPECT_GE(attempts_.front(), 1.0);
  EXPECT_LT(attempts_.front(), 1.5);
  for (size_t i = 1; i + 1 < attempts_.size(); ++i) {
    EXPECT_GE(attempts_[i] - attempts_[i - 1], 60.0) << i;
    EXPECT_LT(attempts_[i] - attempts_[i - 1], 61.5) << i;
  }
  EXPECT_GE(attempts_.back(), 605.0) << "the stop saves what came since";
  EXPECT_EQ(attempts_.size(), 12u);
  // The copies rotate: the last and the one before; nothing half written stays.
  EXPECT_TRUE(fs::exists(Recovery("last_result.qxr")));
  EXPECT_TRUE(fs::exists(Recovery("previous_result.qxr")));
  EXPECT_FALSE(fs::exists(Recovery("last_result.$$$")));
  EXPECT_GE(fs::file_size(Recovery("last_result.qxr")), fs::file_size(Recovery("previous_result.qxr")));
  EXPECT_TRUE(harness::Shell().Boxes.empty());
}

TEST_F(RecordedRunTest, AFileInTheRecoveryFolderPlaceIsRetriedSilentlyAtTheNextPoint) {
  TActivity* activity = OpenOnRecordingDriver(false);
  ASSERT_NE(activity, nullptr);
  TenMinutesAtOneHertz(activity->Options);
  fs::create_directories(root_ / "DataFlash");
  std::ofstream(root_ / "DataFlash/DataRecovery") << "in the way";
  RecordRecoveryAttempts();
  bool removed = false;
  DuringTheRun([&] {
    const int32_t due = static_cast<int32_t>(ClockTime());
    if (due != answered_) {
      answered_ = due;
      AnswerPoints(due);
    }
    if (!removed && ClockTime() >= 3.5) {
      fs::remove(root_ / "DataFlash/DataRecovery");
      removed = true;
    }
    if (ClockTime() < 10.0) return true;
    window_->stopButton->Click();
    return false;
  });
  window_->runButton->Click();
  ExpectIdle();
  EXPECT_TRUE(harness::Shell().Boxes.empty()) << "the failed folder says nothing";
  // Tried at every new point while the folder could not be made; made at the fourth second.
  ASSERT_GE(attempts_.size(), 4u);
  EXPECT_LT(attempts_[0], 1.5);
  EXPECT_LT(attempts_[1], 2.5);
  EXPECT_TRUE(fs::is_directory(root_ / "DataFlash/DataRecovery"));
  EXPECT_TRUE(fs::exists(Recovery("last_result.qxr")));
}

TEST_F(RecordedRunTest, ShorterOrFasterRunsKeepNoRecoveryCopy) {
  TActivity* activity = OpenOnRecordingDriver(false);
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  TenMinutesAtOneHertz(o);
  o.DurationMs = 540000;
  o.Duration = 9.0;
  RecordRecoveryAttempts();
  OnePointASecondUntil(70.0);
  window_->runButton->Click();
  TenMinutesAtOneHertz(o);
  o.LongFrequency = 101;
  answered_ = -1;
  OnePointASecondUntil(70.0);
  window_->runButton->Click();
  ExpectIdle();
  EXPECT_TRUE(attempts_.empty());
  EXPECT_FALSE(fs::exists(root_ / "DataFlash/DataRecovery"));
}

TEST_F(RecordedRunTest, AnEventRunRecordsTheEventsUseEventsAsks) {
  TActivity* activity = OpenOnRecordingDriver(true);
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  o.Kind = 3;
  o.MeasureMode = 1;
  o.StepPosition = 1;
  o.EventDrivenSamples = 3;
  o.UseEventsSkipEventsAtStart = 0;
  const struct {
    int32_t UseEvents;
    std::vector<double> Times;
  } cases[] = {{2, {100, 400, 700}}, {0, {100, 200, 300}}, {-1, {100, 200, 300}}};
  for (const auto& c : cases) {
    o.UseEvents = c.UseEvents;
    // Every event there at once: the run takes those it needs and ends by itself.
    AnswerPoints(20);
    window_->runButton->Click();
    EXPECT_EQ(Column(0), c.Times) << "UseEvents " << c.UseEvents;
    ExpectIdle();
  }
  EXPECT_EQ(DriverCalls("StartStepMeasurement").size(), 3u);
  EXPECT_TRUE(harness::Shell().Boxes.empty());
}

TEST_F(RecordedRunTest, ARateAboveTheStrictDriversMaximumIsAskedAboutBeforeTheStart) {
  // A box of the test's own that holds its driver to the rate it can do.
  const fs::path box = program_ / "Boxes/Bexil4.box";
  std::stringstream text;
  text << std::ifstream(box).rdbuf();
  std::string s = text.str();
  s.insert(s.find("[Description]") + 14, "StrictFrequency=1\n");
  std::ofstream(box, std::ios::trunc) << s;
  extra_ = "MaxFrequency=4.5\n";
  TActivity* activity = OpenOnRecordingDriver(true);
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  ASSERT_EQ(o.LongFrequency, 10);
  AnswerPoints(0);

  harness::Shell().Answers.push_back(IdCancel);
  window_->runButton->Click();
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  EXPECT_NE(harness::Shell().Boxes[0].Text.find(" 4 "), std::string::npos) << harness::Shell().Boxes[0].Text;
  EXPECT_TRUE(DriverCalls("StartMeasurement").empty()) << "Cancel refuses the start";
  EXPECT_EQ(o.LongFrequency, 10);
  ExpectIdle();

  harness::Shell().Answers.push_back(IdOk);
  DuringTheRun([&] {
    if (!InterfaceStarted()) return true;
    window_->stopButton->Click();
    return false;
  });
  window_->runButton->Click();
  ASSERT_EQ(harness::Shell().Boxes.size(), 2u);
  // OK adopts the maximum before the start: the options, the driver's copy and the rate asked.
  EXPECT_EQ(o.LongFrequency, 4);
  EXPECT_EQ(o.NewFreqUnit, 0);
  EXPECT_DOUBLE_EQ(o.NumPoints, 4.0 * o.DurationMs / 1000.0);
  const std::vector<std::string> starts = DriverCalls("StartMeasurement");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].rfind("StartMeasurement 4 ", 0), 0u) << starts[0];
  const std::vector<std::string> options = DriverCalls("SetActivityOptions");
  ASSERT_FALSE(options.empty());
  const std::string& last = options.back();
  EXPECT_EQ(last.substr(last.size() - 2), " 4") << "the rate the driver was handed last: " << last;
  ExpectIdle();
}

TEST_F(RecordedRunTest, APaneFailingMidRunEndsTheRunCleanlyAndTheNextRunStarts) {
  bool fail = true;
  WatchTablePanes([&](TWatchingPane& pane) {
    pane.OnUpdate = [&] {
      if (!fail || !RunActive() || Rows() == 0) return;
      // More points by the stop: its refresh fails too.
      AnswerPoints(Rows() + 3);
      throw std::runtime_error("the pane broke");
    };
  });
  std::vector<std::string> reported;
  platform::ChangeWinServices([&](platform::TWinServices& s) {
    s.Exceptions = [&](std::exception_ptr e) { reported.push_back(platform::ExceptionText(e)); };
  });
  TActivity* activity = OpenOnRecordingDriver(true);
  ASSERT_NE(activity, nullptr);
  window_->CreateActivityPanes("");
  AnswerPoints(5);
  SetClockSpeed(2.0, 0.0);
  // Escape when idle starts the run through the queue, whose dispatch reports what comes out.
  uint16_t key = 27;
  window_->OnKeyDown(window_, key, {});
  harness::Settle();
  EXPECT_EQ(reported, (std::vector<std::string>{"the pane broke"}));
  ExpectIdle();
  EXPECT_TRUE(window_->runButton->Visible());
  EXPECT_EQ(DriverCalls("StartMeasurement").size(), 1u);
  EXPECT_EQ(DriverCalls("AbortMeasurement").size(), 1u) << "the driver stopped";
  EXPECT_EQ(DriverCalls("FreeMeasurements").size(), 1u) << "and its points freed";
  EXPECT_FALSE(ClockRunning());
  EXPECT_DOUBLE_EQ(GetClockSpeed(), 2.0) << "the clock's speed of before the run";
  EXPECT_EQ(Rows(), 8) << "the points the driver had at the stop are kept";
  SetClockSpeed(1.0, 0.0);

  fail = false;
  AnswerPoints(7);
  DuringTheRun([&] {
    if (Rows() < 7) return true;
    window_->stopButton->Click();
    return false;
  });
  window_->runButton->Click();
  EXPECT_EQ(Rows(), 7);
  EXPECT_EQ(DriverCalls("StartMeasurement").size(), 2u);
  ExpectIdle();
  platform::ChangeWinServices([](platform::TWinServices& s) { s.Exceptions = nullptr; });
}

TEST_F(RecordedRunTest, AStopDuringTheTriggerWaitEndsTheRunWithoutPointsAndRestoresTheBacklight) {
  TActivity* activity = OpenOnRecordingDriver(true);
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  o.TriggerUpDown = 1;
  o.TriggerPosition = 1;
  o.PreTriggerMs = 500;
  // A driver waiting for its trigger has no points.
  extra_ = "Triggered=0\n";
  AnswerPoints(0);
  const auto backlight = [] { return RegReadInteger(platform::HKEY_CURRENT_USER, "ControlPanel\\Backlight", "BatteryTimeout"); };
  const int32_t before = backlight();
  bool noticeInTheWait = false;
  int32_t inTheWait = 0;
  DuringTheRun([&] {
    if (!RunActive() || window_->TriggerArmed) return true;
    noticeInTheWait = shell::NonModalMessage() != nullptr;
    inTheWait = backlight();
    window_->stopButton->Click();
    return false;
  });
  window_->runButton->Click();
  EXPECT_TRUE(noticeInTheWait);
  EXPECT_EQ(inTheWait, -1) << "no backlight time-out while the run waits";
  EXPECT_EQ(backlight(), before);
  EXPECT_EQ(shell::NonModalMessage(), nullptr);
  EXPECT_TRUE(window_->TriggerArmed);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(DriverCalls("AbortMeasurement").size(), 1u);
  ExpectIdle();
}

}  // namespace

namespace {

TEST_F(RecordedRunTest, AStartThatCannotBeMadeIsRefusedWithItsMessage) {
  TActivity* activity = OpenOnRecordingDriver(true);
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  const toptionsrec original = o;
  const struct {
    const char* What;
    std::function<void(toptionsrec&)> Set;
    std::string Caption, Text;  // Text empty: not compared
  } cases[] = {
      {"a trigger on no position", [](toptionsrec& O) { O.TriggerUpDown = 1; O.TriggerPosition = 0; }, Lstr(367), ""},
      {"an event run without a source and no default one",
       [](toptionsrec& O) {
         O.Kind = 3;
         O.MeasureMode = 1;
         O.StepPosition = 0;
       },
       Lstr(415), LstrByName("CannStartTrigWithoutChannel")},
  };
  for (const auto& c : cases) {
    o = original;
    c.Set(o);
    harness::Shell().Boxes.clear();
    // A start that was not refused is stopped, so that the case fails instead of running on.
    DuringTheRun([&] {
      if (InterfaceStarted()) window_->stopButton->Click();
      return RunActive();
    });
    window_->runButton->Click();
    ASSERT_EQ(harness::Shell().Boxes.size(), 1u) << c.What;
    EXPECT_EQ(harness::Shell().Boxes[0].Caption, c.Caption) << c.What;
    if (!c.Text.empty()) {
      EXPECT_EQ(harness::Shell().Boxes[0].Text, c.Text) << c.What;
    }
    ExpectIdle();
  }
  EXPECT_TRUE(DriverCalls("StartMeasurement").empty());
  EXPECT_TRUE(DriverCalls("StartStepMeasurement").empty());
  for (platform::UINT m : StandIn(slotActivity)->Messages)
    EXPECT_TRUE(m != platform::WM_RUN_STARTED && m != platform::WM_RUN_ENDED) << "no run started or ended";
}

}  // namespace
