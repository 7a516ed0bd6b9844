// The example project's measuring activity run from the main window's buttons on the image's
// built-in port driver and the simulated board (the driver's clock at 5 times real time).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/file/ActivityFile.h"
#include "document/file/FileTypes.h"
#include "document/tools/ExampleMeasuring.h"
#include "foundation/services/RunFlags.h"
#include "interface/boxwindow/GlobalSensors.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "interface/sensors/SenLaF.h"
#include "platform/ce/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "shell/dialogs/DriverNotices.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/mainwindow/Creators.h"
#include "shell/mainwindow/MainWindowU.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/tests/mainwindow/MainWindowFixture.h"
#include "shell/tests/run/RunOnMainWindow.h"
#include "shell/tests/run/model/MeasuredColumn.h"
#include "shell/tests/run/WatchingPane.h"

bool BoxPositionConnected(TActivityBoxWindow* Box, int32_t Position);
// Runs the detection until the driver reports the connected sensors at positions 1..Positions.
bool SettleDetection(TActivityBoxWindow* Box, int32_t Positions);

namespace {

namespace fs = std::filesystem;
using run_test::Column;
using run_test::kActivity;

class MeasuringActivityTest : public run_test::RunOnMainWindowTest {
protected:
  void SetUp() override {
    RunOnMainWindowTest::SetUp();
    const fs::path image(KESTO_DEVICE_DIR);
    if (!fs::exists(image / "AppFlash/KestoCE/BexilCE.so")) GTEST_SKIP() << "the device image holds no BexilCE.so";
    for (const auto& entry : fs::directory_iterator(image / "AppFlash/KestoCE"))
      if (entry.path().extension() == ".so")
        fs::copy_file(entry.path(), root_ / "AppFlash/KestoCE" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    // The sensor descriptions have no extension, which the image's copy leaves out.
    for (const auto& entry : fs::directory_iterator(image / "AppFlash/KestoCE/sensors"))
      fs::copy_file(entry.path(), root_ / "AppFlash/KestoCE/sensors" / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    // The driver's own copy of the platform layer finds the device root and its clock here; the
    // test program's clock has taken its rate before, so that it keeps it.
    (void)platform::GetTickCount();
    ::setenv("KESTO_DEVICE_ROOT", root_.c_str(), 1);
    ::setenv("KESTO_PROGRAM_FOLDER", (root_ / "AppFlash/KestoCE").c_str(), 1);
    ::setenv("KESTO_CLOCK_RATE", "5", 1);
    ASSERT_TRUE(LoadSensorLibraryTexts("\\AppFlash\\KestoCE\\LIB-EN.laf"));
    CreateGlobalSensors();
    window_ = Open();
  }

  void FreeRun() override {
    RunOnMainWindowTest::FreeRun();
    ::unsetenv("KESTO_DEVICE_ROOT");
    ::unsetenv("KESTO_PROGRAM_FOLDER");
    ::unsetenv("KESTO_CLOCK_RATE");
  }

  // The measuring activity open with its box window on the driver, as the program opens it.
  TActivity* OpenMeasuring() {
    TActivity* activity = OpenMeasuringActivity();
    if (!activity) return nullptr;
    EXPECT_TRUE(SettleDetection(activity->ActivityBoxWindow(), 4));
    window_->SetBarMode(1);
    return activity;
  }

  int RelayedToPanes(platform::UINT Msg) {
    int n = 0;
    for (platform::UINT m : StandIn(slotActivity)->Messages) n += m == Msg;
    return n;
  }

  // A series of Count runs of 1 s each.
  void RepeatOneSecondRuns(toptionsrec& O, int32_t Count) {
    O.Duration = 1.0;
    O.DurationUnit = 1;
    O.DurationMs = 1000;
    O.RepeatUse = 1;
    O.RepeatCondition = 0;
    O.RepeatUseCount = 1;
    O.RepeatCount = Count;
    window_->SendOptionsToDriver();
  }
};

// The wait between repeats, answering as the user would.
class AnsweringWait : public TModalDialog {
public:
  explicit AnsweringWait(int32_t Answer) : answer_(Answer) {}
  int32_t ShowModal() override { return answer_; }

private:
  int32_t answer_;
};

TEST_F(MeasuringActivityTest, TheRunButtonMeasuresTheFourSensorsForFiveSecondsIntoTheTable) {
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  for (const auto& b : harness::Shell().Boxes) ADD_FAILURE() << b.Text;
  ASSERT_NE(activity->ActivityBoxWindow(), nullptr);
  for (int32_t p = 1; p <= 4; ++p) EXPECT_TRUE(BoxPositionConnected(activity->ActivityBoxWindow(), p)) << p;
  window_->ShowActivityLayout();
  int barWhileRunning = -1;
  bool stopShown = false;
  QImage running;
  DuringTheRun([&] {
    barWhileRunning = window_->BarMode();
    stopShown = window_->stopButton->Visible() && !window_->runButton->Visible();
    running = Shot();
    return false;
  });
  window_->runButton->Click();

  EXPECT_EQ(barWhileRunning, 2);
  EXPECT_TRUE(stopShown);
  EXPECT_TRUE(harness::MatchesGolden(running, KESTO_TEST_DATA "/golden", "measuring-activity-running"));
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_FALSE(RunActive());
  EXPECT_FALSE(InterfaceStarted());
  std::vector<uint8_t> intervalStatus;
  const std::vector<double> times = Column(0), intervals = Column(1, &intervalStatus);
  // The driver plans the rate the four sensors allow (the slow ones make it 0.122 s): every
  // point once, at its time, the first at 0, up to the run's 5 s.
  ASSERT_GE(times.size(), 40u);
  ASSERT_LE(times.size(), static_cast<size_t>(example::MeasuringRows));
  EXPECT_DOUBLE_EQ(times[0], 0.0);
  EXPECT_LE(times.back(), example::MeasuringSeconds);
  EXPECT_GT(times.back(), example::MeasuringSeconds - 0.25);
  const double step = times[1] - times[0];
  EXPECT_EQ(intervalStatus[0], ValueStatus::Invalid);
  for (size_t r = 1; r < times.size(); ++r) {
    EXPECT_NEAR(times[r] - times[r - 1], step, 0.0015) << r;
    EXPECT_NEAR(intervals[r], times[r] - times[r - 1], 1e-9) << r;
    EXPECT_EQ(intervalStatus[r], ValueStatus::Valid) << r;
  }
  // Each sensor's signal of the image's hardware file.
  tMeasureColl* m = CurrentMeasurement();
  const double volt = 20.0 / 16383.0;
  const std::vector<double> voltage = Column(m->PositionChannel[0]), force = Column(m->PositionChannel[1]),
                            pressure = Column(m->PositionChannel[2]), humidity = Column(m->PositionChannel[3]);
  double low = 1e9, high = -1e9;
  for (double v : voltage) {
    EXPECT_LE(std::fabs(v - (8192 * volt - 10.0)), 4000 * volt + volt);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  EXPECT_GT(high - low, 4.0) << "the 0.5 Hz sine goes through more than a period";
  for (double f : force) EXPECT_NEAR(f, 10.0, 1.5);
  for (double p : pressure) EXPECT_NEAR(p, 1013.25, 0.6);
  for (size_t r = 1; r < humidity.size(); ++r) EXPECT_NEAR(humidity[r] - humidity[0], 0.1 * times[r], 0.1 + 1e-6) << r;  // in steps of 0.1 %
  // The table follows the run.
  TTable* table = activity->Tables->Table(0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Columns->RowCount(), static_cast<int32_t>(times.size()));
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_STARTED), 1);
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_ENDED), 1);
}

TEST_F(MeasuringActivityTest, TheStopButtonEndsTheRunAndTapsOfTheRunAreDropped) {
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  DuringTheRun([&] {
    if (CurrentMeasurement()->RowCount() < 5) return true;
    window_->stopButton->Click();
    return false;
  });
  window_->runButton->Click();
  const size_t rows = Column(0).size();
  EXPECT_GE(rows, 5u);
  EXPECT_LT(rows, static_cast<size_t>(example::MeasuringRows));
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_FALSE(StopRequested());
  // Escape when idle starts the next run through a posted call.
  DuringTheRun([&] {
    if (!RunActive()) return true;
    window_->stopButton->Click();
    return false;
  });
  uint16_t key = 27;
  window_->OnKeyDown(window_, key, {});
  EXPECT_FALSE(RunActive()) << "the start waits for the queue";
  harness::Settle();
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_STARTED), 2);
  EXPECT_EQ(window_->BarMode(), 1);
}

TEST_F(MeasuringActivityTest, ARunRepeatedThreeTimesMeasuresThreeTimesOnOneTimeLine) {
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  RepeatOneSecondRuns(activity->Options, 3);
  int started = 0;
  DuringTheRun([&] {
    started = RelayedToPanes(platform::WM_RUN_STARTED);
    return RunActive() || InterfaceStarted();
  });
  window_->runButton->Click();
  harness::Settle();
  const std::vector<double> times = Column(0);
  // A run of 1 s at the driver's 0.122 s gives 9 points; three of them, one after the other.
  ASSERT_GE(times.size(), 24u);
  EXPECT_LE(times.size(), 30u);
  for (size_t r = 1; r < times.size(); ++r) EXPECT_GT(times[r], times[r - 1]) << r;
  EXPECT_GT(times.back(), 2.0);
  // The next repeat begins one interval after the last time of the one before.
  EXPECT_NEAR(times[9] - times[8], times[8] - times[7], 0.002);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_ENDED), 1);
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_FALSE(RunActive());
  EXPECT_FALSE(InterfaceStarted());
}

TEST_F(MeasuringActivityTest, ACancelledWaitBetweenRepeatsEndsTheSeries) {
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  RepeatOneSecondRuns(o, 3);
  o.RepeatCondition = 1;
  o.RepeatDelayUser = 2.0;
  o.RepeatDelayUnit = 1;
  std::vector<uint32_t> waits;
  TMainWindowCreators creators;
  creators.RepeatWait = [&](platform::HWND, uint32_t Ms) -> std::unique_ptr<TModalDialog> {
    waits.push_back(Ms);
    return std::make_unique<AnsweringWait>(ModalResult::Cancel);
  };
  InstallMainWindowCreators(std::move(creators));
  window_->runButton->Click();
  harness::Settle();
  EXPECT_EQ(waits, (std::vector<uint32_t>{2000}));
  const size_t rows = Column(0).size();
  EXPECT_GE(rows, 8u);
  EXPECT_LE(rows, 10u) << "only the first run of the series";
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_ENDED), 1);
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_FALSE(RunActive());
  EXPECT_FALSE(InterfaceStarted());
}

TEST_F(MeasuringActivityTest, ADriverNoticeWithTheStopFlagStopsTheRunAsTheButtonDoes) {
  ASSERT_NE(OpenMeasuring(), nullptr);
  DuringTheRun([&] {
    if (CurrentMeasurement()->RowCount() < 3) return true;
    shell::DriverMessageHandler(0, 0, 0x1000, nullptr);
    return false;
  });
  window_->runButton->Click();
  const size_t rows = Column(0).size();
  EXPECT_GE(rows, 3u);
  EXPECT_LT(rows, static_cast<size_t>(example::MeasuringRows) - 10);
  EXPECT_FALSE(RunActive());
  EXPECT_EQ(window_->BarMode(), 1);
}

}  // namespace

namespace {

TEST_F(MeasuringActivityTest, ATriggeredRunWaitsWithItsNoticeAndKeepsTheHalfSecondBefore) {
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  toptionsrec& o = activity->Options;
  o.TriggerUpDown = 1;
  o.TriggerPosition = 1;
  o.TriggerVolt = 0.0;
  o.PreTriggerMs = 500;
  bool noticeWhileWaiting = false;
  DuringTheRun([&] {
    if (!window_->TriggerArmed) noticeWhileWaiting = noticeWhileWaiting || shell::NonModalMessage() != nullptr;
    return RunActive();
  });
  window_->runButton->Click();
  EXPECT_TRUE(noticeWhileWaiting);
  EXPECT_EQ(shell::NonModalMessage(), nullptr);
  EXPECT_TRUE(window_->TriggerArmed);
  const std::vector<double> times = Column(0);
  ASSERT_GE(times.size(), 10u);
  // The points before the trigger, at most the half second asked (less when the trigger came
  // sooner after the start).
  EXPECT_LE(times[0], 0.0);
  EXPECT_GE(times[0], -0.5 - 0.13);
  for (size_t r = 1; r < times.size(); ++r) EXPECT_GT(times[r], times[r - 1]) << r;
  EXPECT_LE(times.back(), example::MeasuringSeconds);
}

}  // namespace


namespace {

TEST_F(MeasuringActivityTest, AQuickRunEndsWithItsDriverAndShowsItsRowsOnlyAtItsEnd) {
  struct TUpdate {
    bool Running;
    int32_t Rows;
    uint8_t Bar;
  };
  std::vector<TUpdate> updates;
  WatchTablePanes([&](TWatchingPane& pane) {
    pane.OnUpdate = [&] {
      tMeasureColl* m = CurrentMeasurement();
      updates.push_back({RunActive(), m && m->Count > 0 ? m->RowCount() : 0, window_->BarMode()});
      // A tap and a key that queued up while the run was on.
      if (RunActive()) {
        platform::PostMessage(window_->Handle(), platform::WM_LBUTTONDOWN, 0, 0);
        platform::PostMessage(window_->Handle(), platform::WM_KEYDOWN, 13, 0);
      }
    };
  });
  TActivity* activity = OpenMeasuring();
  ASSERT_NE(activity, nullptr);
  window_->CreateActivityPanes("");
  activity->Options.AlwaysQuickly = 1;
  updates.clear();
  bool pumped = false;
  DuringTheRun([&] {
    pumped = pumped || InterfaceStarted();
    return RunActive();
  });
  window_->runButton->Click();
  EXPECT_FALSE(pumped) << "a quick run takes nothing but copy-data messages from the queue";
  const size_t rows = Column(0).size();
  EXPECT_GE(rows, 40u);
  EXPECT_GT(Column(0).back(), example::MeasuringSeconds - 0.25);
  // The table pane is updated once while the run is on: at its end, with every row, in mode 4.
  std::vector<TUpdate> running;
  for (const TUpdate& u : updates)
    if (u.Running) running.push_back(u);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].Rows, static_cast<int32_t>(rows));
  EXPECT_EQ(running[0].Bar, 4);
  EXPECT_EQ(activity->Tables->Table(0)->Columns->RowCount(), static_cast<int32_t>(rows));
  EXPECT_EQ(window_->BarMode(), 1);
  EXPECT_FALSE(RunActive());
  EXPECT_FALSE(InterfaceStarted());
  EXPECT_EQ(RelayedToPanes(platform::WM_RUN_ENDED), 1);
  platform::MSG queued;
  EXPECT_FALSE(platform::PeekMessage(queued, 0, platform::WM_MOUSEFIRST, platform::WM_MOUSELAST, platform::PM_NOREMOVE))
      << "the taps of the run are dropped at its end";
  EXPECT_FALSE(platform::PeekMessage(queued, 0, platform::WM_KEYFIRST, platform::WM_KEYLAST, platform::PM_NOREMOVE));
  harness::Settle();
}

}  // namespace

namespace {

TEST_F(MeasuringActivityTest, TheMeasuredResultSavedAndOpenedAgainHoldsTheSameRows) {
  ASSERT_NE(OpenMeasuring(), nullptr);
  window_->runButton->Click();
  tMeasureColl* m = CurrentMeasurement();
  ASSERT_NE(m, nullptr);
  ASSERT_GE(m->RowCount(), 40);
  std::vector<std::vector<double>> before;
  for (int32_t c = 0; c < m->Count; ++c) before.push_back(Column(c));
  const std::string saved = "\\DataFlash\\Four sensors result.qxr";
  ASSERT_TRUE(window_->SaveDocument(false, FileKind::Results, 0, "", saved, true));
  TBinActivityFile file(saved, false);
  TActivity* reopened = nullptr;
  std::unique_ptr<tMeasureColl> run;
  ReadActivityFile(file, reopened, run, false);
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(run, nullptr);
  SetCurrentMeasurement(std::move(run));
  m = CurrentMeasurement();
  ASSERT_EQ(m->Count, static_cast<int32_t>(before.size()));
  for (int32_t c = 0; c < m->Count; ++c) EXPECT_EQ(Column(c), before[static_cast<size_t>(c)]) << "channel " << c;
}

}  // namespace
