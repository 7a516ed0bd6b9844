// The run without an interface: manual runs taken by posted step taps in virtual time, the rules
// of the point intake, the recovery files and what a run leaves behind when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"
#include "document/activity/Activity.h"
#include "document/settings/ProgramSettings.h"
#include "document/tools/ExampleActivity.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "interface/driver/Board.h"
#include "interface/driver/RunClock.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DevicePaths.h"
#include "platform/win/Messages.h"
#include "shell/run/model/MeasurementRun.h"
#include "shell/run/model/RunHost.h"
#include "shell/tests/run/model/MeasuredColumn.h"
#include "testing/DeviceRootTest.h"
#include "testing/LanguageFiles.h"
#include "testing/RecordingShell.h"

namespace {

using run_test::Column;

constexpr int IdYes = 6;
constexpr int VK_ESCAPE = 27;

// A host with no window behind it: it records what the run asks for (bar modes, notices,
// refreshes, copies to save) and ignores most of the rest. OnRefresh and Save are the two places
// where a test can make the host fail in the middle of a run.
class FakeHost : public TRunHost {
public:
  std::vector<int> Bars;
  std::vector<std::string> Notices;
  int Refreshes = 0;
  std::function<void()> OnRefresh;
  std::function<bool(const std::string&)> Save = [](const std::string&) { return true; };
  std::vector<std::string> Saved;
  // Set by the fixture after construction, since the run itself is built from a reference to this
  // host. PostManualPoint's posted call dereferences it, so it must be set before a run starts.
  TMeasurementRun* Run = nullptr;

  void SetBarMode(uint8_t Mode) override { Bars.push_back(Mode); }
  void RelayoutBar() override {}
  void PollTick() override {}
  void RefreshPanes() override {
    // Counted before the hook, so a refresh that throws is counted too.
    ++Refreshes;
    if (OnRefresh) OnRefresh();
  }
  void ResetRun() override { TMeasurementRun::MakeFreshMeasurement(); }
  void SetLastRowCount(int32_t) override {}
  void Activate() override {}
  void PostManualPoint() override {
    // Queued and not taken on the spot, so the point is handled by the run's message pump in its
    // turn, ahead of calls posted later.
    platform::PostCall(MainWindowHandle(), [this] { Run->TakeManualPoint(); });
  }
  void ShowNotice(const std::string& Text, const std::string&) override { Notices.push_back(Text); }
  void RefreshNotice() override {}
  void CloseNotice() override {}
  void KeepDeviceAwake() override {}
  void SuspendBacklight() override {}
  void RestoreBacklight() override {}
  bool RepeatWait(uint32_t) override { return true; }
  void SendOptionsToDriver() override {}
  bool SaveResultCopy(const std::string& FileName) override {
    // Noted before Save answers, so failed attempts are in the list as well as successful ones.
    Saved.push_back(FileName);
    return Save(FileName);
  }
  void WaitCursor(bool) override {}
  double TimeScale() const override { return 1.0; }
  void SetTriggerArmed(bool) override {}
};

// Posts a step tap each time the run has started, as many as asked.
class StepWindow : public harness::RecordingWindow {
public:
  // Called while WM_RUN_STARTED is being received. The tests post their taps from here, so the
  // points are taken later by the run's own pump. When empty, the message is only recorded.
  std::function<void()> OnRunStarted;

protected:
  void Received(platform::UINT Msg, platform::WPARAM, platform::LPARAM) override {
    if (Msg == platform::WM_RUN_STARTED && OnRunStarted) OnRunStarted();
  }
};

// Drives TMeasurementRun directly against FakeHost under a virtual clock. Time is moved on by the
// tests' posted calls, so waits of seconds need no real time.
class MeasurementRunTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    std::filesystem::create_directories(root_ / "AppFlash/KestoCE");
    platform::SetProgramFolder(root_ / "AppFlash/KestoCE");
    harness::WriteLanguageFiles(root_ / "AppFlash/KestoCE", harness::SecondKeywords());
    ASSERT_TRUE(LoadLanguageFile("\\AppFlash\\KestoCE\\K6-EN.LAF"));
    SetKeywordTexts(CreateKeywordTexts("EN", "EN"));
    auto window = std::make_unique<StepWindow>();
    // The raw pointer is taken before the window moves into the shell, which owns it from then on;
    // Got reads the recorded messages through it.
    steps_ = window.get();
    harness::Shell().Install({}, std::move(window));
    clock_ = std::make_unique<platform::ScopedClock>(virtual_);
    host_.Run = &run_;
    TActivity::SetCurrent(example::MakeActivity("\\DataFlash\\a.qxa", "", "", 0));
    activity_ = TActivity::Current();
  }
  // The current activity and measurement are global, so they are cleared here. Points left behind
  // would make the next test's StartRun ask whether to continue them.
  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    SetCurrentMeasurement(nullptr);
    clock_.reset();
    DeviceRootTest::TearDown();
  }

  // A manual run of Samples points.
  void Manual(int32_t Samples, bool FirstAtStart) {
    // Kind 1 with frequency unit 3 makes the run a manual one. With FirstAtStart the run takes one
    // point by itself, so Samples points need only Samples - 1 taps: Manual(3, true) goes with
    // TapAfterStart(2).
    toptionsrec& o = activity_->Options;
    o.Kind = 1;
    o.NewFreqUnit = 3;
    o.ManualSamples = Samples;
    o.FirstPointAtStart = FirstAtStart ? 1 : 0;
  }
  void TapAfterStart(int Taps) {
    // Posted behind whatever the start posts itself (the first point).
    steps_->OnRunStarted = [this, Taps] {
      // Posting is done in two stages: this outer call runs after the start's own posts, and only
      // then are the taps queued, one call for each.
      platform::PostCall(MainWindowHandle(), [this, Taps] {
        for (int i = 0; i < Taps; ++i)
          platform::PostCall(MainWindowHandle(), [this] {
            // The clock moves before the point is taken, so consecutive taps lie 0.25 s apart in
            // the recorded times.
            virtual_.Advance(250);
            run_.TakeManualPoint();
          });
      });
    };
  }
  std::vector<harness::TSeenMessage> Got(platform::UINT Msg) const {
    std::vector<harness::TSeenMessage> found;
    for (const auto& m : steps_->Messages)
      if (m.Msg == Msg) found.push_back(m);
    return found;
  }
  // The state that every run must leave, whether it completed, was stopped or threw: all run flags
  // down and the bar back in mode 1. The ASSERT keeps back() from being called on an empty list.
  void ExpectIdle() {
    EXPECT_FALSE(RunActive());
    EXPECT_FALSE(ManualRun());
    EXPECT_FALSE(InterfaceStarted());
    EXPECT_FALSE(StopRequested());
    EXPECT_FALSE(AutoStopRequested());
    ASSERT_FALSE(host_.Bars.empty());
    EXPECT_EQ(host_.Bars.back(), 1);
  }

  platform::VirtualClock virtual_;
  std::unique_ptr<platform::ScopedClock> clock_;
  StepWindow* steps_ = nullptr;
  FakeHost host_;
  // Declared after host_ because it is built from a reference to it, and so it is also destroyed
  // first.
  TMeasurementRun run_{host_};
  TActivity* activity_ = nullptr;
};

TEST_F(MeasurementRunTest, AManualRunTakesItsPointsFromTheStepsAndEndsAtItsSampleCount) {
  Manual(3, true);
  TapAfterStart(2);
  run_.StartRun();
  std::vector<uint8_t> status;
  const std::vector<double> times = Column(0), intervals = Column(1, &status);
  ASSERT_EQ(times.size(), 3u);
  // The first point is taken at the start and is time 0; the taps come 250 ms apart, the first
  // after a pass of the loop.
  EXPECT_DOUBLE_EQ(times[0], 0.0);
  EXPECT_GE(times[1] - times[0], 0.25 - 1e-6);
  EXPECT_NEAR(times[2] - times[1], 0.25, 1e-6);
  // Channel 1 holds the time since the previous point. The first row has no previous point, so its
  // value is marked invalid.
  EXPECT_EQ(status, (std::vector<uint8_t>{ValueStatus::Invalid, ValueStatus::Valid, ValueStatus::Valid}));
  EXPECT_NEAR(intervals[1], times[1] - times[0], 1e-6);
  EXPECT_NEAR(intervals[2], times[2] - times[1], 1e-6);
  EXPECT_EQ(host_.Bars.front(), 2);
  ASSERT_EQ(Got(platform::WM_RUN_STARTED).size(), 1u);
  ASSERT_EQ(Got(platform::WM_RUN_ENDED).size(), 1u);
  // 0 means the run ended by itself at its sample count; the Escape test below expects 1 for a
  // stopped run.
  EXPECT_EQ(Got(platform::WM_RUN_ENDED)[0].WParam, 0u);
  ExpectIdle();
}

TEST_F(MeasurementRunTest, ForwardIntervalsBelongToTheEarlierPoint) {
  ChangeProgramSettings([&](TProgramSettings& s) { s.ForwardTimeInterval = true; });
  Manual(3, true);
  TapAfterStart(2);
  run_.StartRun();
  // The setting belongs to the whole program, so it is put back once the run has used it.
  ChangeProgramSettings([&](TProgramSettings& s) { s.ForwardTimeInterval = false; });
  std::vector<uint8_t> status;
  const std::vector<double> times = Column(0), intervals = Column(1, &status);
  ASSERT_EQ(intervals.size(), 3u);
  // Now the last row has no partner. Times of 0, 0.25 and 0.5 would give 0.25, 0.25 and an invalid
  // third interval.
  EXPECT_EQ(status, (std::vector<uint8_t>{ValueStatus::Valid, ValueStatus::Valid, ValueStatus::Invalid}));
  EXPECT_NEAR(intervals[0], times[1] - times[0], 1e-6);
  EXPECT_NEAR(intervals[1], times[2] - times[1], 1e-6);
}

TEST_F(MeasurementRunTest, AnsweringYesToTheQuestionContinuesAtTheLastTime) {
  Manual(2, true);
  TapAfterStart(1);
  run_.StartRun();
  ASSERT_EQ(Column(0).size(), 2u);
  const double last = Column(0).back();
  // The sample count includes the kept points: 4 asked less 2 present leaves 2, which the two taps
  // supply.
  Manual(4, false);
  TapAfterStart(2);
  harness::Shell().Answers.push_back(IdYes);
  // Five seconds pass between the runs. They must not appear in the times, which the upper bound
  // of last + 1.0 checks.
  virtual_.Advance(5000);
  run_.StartRun();
  ASSERT_EQ(harness::Shell().Boxes.size(), 1u);
  const std::vector<double> times = Column(0);
  ASSERT_EQ(times.size(), 4u) << "the earlier points are kept";
  // The clock resumed at the last time: the next point lies a tap (and a loop pass) later.
  EXPECT_GE(times[2], last + 0.25 - 1e-6);
  EXPECT_LT(times[2], last + 1.0);
  // A continued run goes on in the same measurement, so nothing is moved to the previous ones.
  EXPECT_EQ(PreviousMeasurements()->Count, 0);
}

TEST_F(MeasurementRunTest, ContinuingARunThatEndedBeforeItsTriggerGoesOnFromItsLastTime) {
  // A triggered run's rows: the last one before the trigger, at -0.2 s.
  Manual(4, false);
  run_.ResetRun();
  tMeasureColl* m = CurrentMeasurement();
  ASSERT_NE(m, nullptr);
  // Each row needs a value in every channel; channel 0 is the time and the others are filled with
  // 0.
  for (double t : {-0.7, -0.2})
    for (int32_t c = 0; c < m->Count; ++c) m->AddValue(c, c == 0 ? t : 0.0, ValueStatus::Valid);
  TapAfterStart(2);
  harness::Shell().Answers.push_back(IdYes);
  run_.StartRun();
  const std::vector<double> times = Column(0);
  ASSERT_EQ(times.size(), 4u);
  EXPECT_GE(times[2], -0.2 + 0.25 - 1e-6);
  EXPECT_LT(times[2], 0.3) << "the clock goes on from -0.2 s, not from 0";
  EXPECT_NEAR(times[3] - times[2], 0.25, 1e-6);
  ExpectIdle();
}

TEST_F(MeasurementRunTest, ADelayedPointWaitsForTheStopDelayButtonOrForItsDelay) {
  Manual(1, false);
  toptionsrec& o = activity_->Options;
  o.NewFreqUnit = 4;
  o.DelayUnit = 0;
  // 99 is a value the check cannot accept, so the test also fails if the posted call below never
  // runs.
  size_t rowsBeforeTheButton = 99;
  bool waiting = false;
  steps_->OnRunStarted = [&] {
    // The order of the two posts matters: this tap enters the delay and pumps messages there, and
    // the second call is then handled inside that wait and ends it.
    platform::PostCall(MainWindowHandle(), [this] { run_.TakeManualPoint(); });
    // Handled by the delay's own pump, three seconds on.
    platform::PostCall(MainWindowHandle(), [&] {
      virtual_.Advance(3000);
      rowsBeforeTheButton = Column(0).size();
      waiting = !run_.DelayDone;
      run_.StopDelay();
    });
  };
  run_.StartRun();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(rowsBeforeTheButton, 0u) << "the delay ended by hand waits for the button";
  ASSERT_EQ(Column(0).size(), 1u);
  // The row carries the time at which the delay ended, not that of the tap.
  EXPECT_GE(Column(0)[0], 3.0);
  EXPECT_EQ(host_.Notices, (std::vector<std::string>{Lstr(536)}));
  ExpectIdle();

  // A delay of 100 ms: the point 100 ms after the tap, without a notice.
  host_.Notices.clear();
  o.DelayUnit = 1;
  o.DelayMs = 100;
  double tapped = -1.0;
  steps_->OnRunStarted = [&] {
    platform::PostCall(MainWindowHandle(), [&] {
      tapped = ClockTime();
      run_.TakeManualPoint();
    });
  };
  // RunMeasurement is called directly, past the question StartRun would ask about the existing
  // point; the single row expected below shows that the earlier one is not kept.
  run_.RunMeasurement(false, -1);
  ASSERT_EQ(Column(0).size(), 1u);
  // The tolerance allows about 10 ms either way around the 100 ms delay.
  EXPECT_NEAR(Column(0)[0] - tapped, 0.1, 0.0101);
  EXPECT_TRUE(host_.Notices.empty());
  ExpectIdle();
}

TEST_F(MeasurementRunTest, EscapeHeldEndsTheRunAtItsFirstTestAndMarksItStopped) {
  Manual(5, false);
  // The key is down before the start and no tap is posted, so only Escape can end this run of 5
  // points.
  harness::Shell().KeysDown.insert(VK_ESCAPE);
  run_.StartRun();
  harness::Shell().KeysDown.clear();
  ASSERT_EQ(Got(platform::WM_RUN_ENDED).size(), 1u);
  EXPECT_EQ(Got(platform::WM_RUN_ENDED)[0].WParam, 1u);
  EXPECT_EQ(Column(0).size(), 0u);
  ExpectIdle();
}

TEST_F(MeasurementRunTest, AFailureInTheRunLeavesTheProgramUsableAndANewRunStarts) {
  Manual(2, true);
  TapAfterStart(1);
  // The exception comes out of the host in mid-run and must pass through StartRun to the caller,
  // with the run's state still reset on the way.
  host_.OnRefresh = [] { throw std::runtime_error("pane"); };
  EXPECT_THROW(run_.StartRun(), std::runtime_error);
  ExpectIdle();
  EXPECT_FALSE(ClockRunning());
  host_.OnRefresh = nullptr;
  // Cleared so that front() below is the second run's first bar mode.
  host_.Bars.clear();
  TapAfterStart(1);
  run_.RunMeasurement(false, -1);
  EXPECT_EQ(Column(0).size(), 2u);
  EXPECT_EQ(host_.Bars.front(), 2);
  ExpectIdle();
}

TEST_F(MeasurementRunTest, TheFiftyThousandthRowIsTheLast) {
  // The sample count lies above the row limit, so the limit is what asks for the stop and not the
  // count.
  Manual(RunRowLimit + 10, false);
  run_.ResetRun();
  tMeasureColl* m = CurrentMeasurement();
  ASSERT_NE(m, nullptr);
  // Fills all rows but one, leaving room for exactly one TakeRow.
  for (int32_t r = 1; r < RunRowLimit; ++r)
    for (int32_t c = 0; c < m->Count; ++c) m->AddValue(c, r, ValueStatus::Valid);
  // TakeRow is called without a run around it, so the test raises the active flag itself, and
  // afterwards lowers it and the stop request that the limit raised.
  SetRunActive(true);
  EXPECT_TRUE(run_.TakeRow(false));
  EXPECT_EQ(m->RowCount(), RunRowLimit);
  EXPECT_TRUE(StopRequested());
  // Past the limit the call still answers true but adds no row.
  EXPECT_TRUE(run_.TakeRow(false));
  EXPECT_EQ(m->RowCount(), RunRowLimit);
  SetRunActive(false);
  SetStopRequested(false);
}

TEST_F(MeasurementRunTest, EventsAreCombinedAsUseEventsAsks) {
  toptionsrec& o = activity_->Options;
  o.Kind = 3;
  o.MeasureMode = 1;
  const struct {
    // UseEvents 2 keeps one event and skips two, giving 1, 4, 7; 0 and -1 keep each one. With 1
    // and one event skipped at the start, event 1 is dropped and then every second one is kept
    // from 2.
    int32_t UseEvents, SkipAtStart;
    std::vector<int32_t> Recorded;
  } cases[] = {{2, 0, {1, 4, 7}}, {0, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {-1, 0, {1, 2, 3, 4, 5, 6, 7, 8}}, {1, 1, {2, 4, 6, 8}}};
  for (const auto& c : cases) {
    o.UseEvents = c.UseEvents;
    o.UseEventsSkipEventsAtStart = c.SkipAtStart;
    std::vector<int32_t> recorded;
    for (int32_t i = 1; i <= 8; ++i)
      if (!run_.SkipPoint(i)) recorded.push_back(i);
    EXPECT_EQ(recorded, c.Recorded) << "UseEvents " << c.UseEvents;
  }
  o.MeasureMode = 2;
  o.UseEvents = 2;
  // Event 2 is one that the same UseEvents value skips in measure mode 1.
  EXPECT_FALSE(run_.SkipPoint(2)) << "off-line runs keep every event";
}

TEST_F(MeasurementRunTest, RecoveryIsWantedForLongSlowRunsAndNeverOverAnOpenedRecoveryFile) {
  toptionsrec& o = activity_->Options;
  // Each row after the first changes one thing from it, or tests a limit: 100 per second is still
  // slow enough and 101 is not, 9 minutes is too short, and unit 3 is manual. The recovery file
  // names are recognised in any letter case.
  const struct {
    int32_t DurationMs, Rate;
    uint8_t Unit;
    const char* File;
    bool Wanted;
  } cases[] = {{600000, 1, 0, "\\DataFlash\\a.qxa", true},
               {600000, 100, 0, "\\DataFlash\\a.qxa", true},
               {600000, 101, 0, "\\DataFlash\\a.qxa", false},
               {540000, 1, 0, "\\DataFlash\\a.qxa", false},
               {600000, 1, 3, "\\DataFlash\\a.qxa", false},
               {600000, 1, 0, "\\DataFlash\\DataRecovery\\LAST_RESULT.QXR", false},
               {600000, 1, 0, "\\dataflash\\datarecovery\\Previous_Result.qxr", false},
               {600000, 1, 0, "\\DataFlash\\DataRecovery\\last_result.$$$", false}};
  o.Kind = 1;
  for (const auto& c : cases) {
    o.DurationMs = c.DurationMs;
    o.LongFrequency = c.Rate;
    o.NewFreqUnit = c.Unit;
    activity_->FileName = c.File;
    EXPECT_EQ(run_.RecoveryWanted(), c.Wanted) << c.DurationMs << " ms at " << c.Rate << " in " << c.File;
  }
}

TEST_F(MeasurementRunTest, RecoveryFilesRotateAndAFailedSaveEndsThemForTheRun) {
  namespace fs = std::filesystem;
  const fs::path folder = root_ / "DataFlash" / "DataRecovery";
  fs::create_directories(folder);
  int n = 0;
  // Stands in for the real save by writing a running number to the temporary file. After two saves
  // the number tells which copy ended up where: 1 moved on to previous_result when 2 became
  // last_result.
  host_.Save = [&](const std::string&) {
    std::ofstream(folder / "last_result.$$$") << ++n;
    return true;
  };
  run_.SaveRecoveryFile();
  run_.SaveRecoveryFile();
  const auto content = [&](const char* name) {
    std::ifstream in(folder / name);
    std::string s;
    in >> s;
    return s;
  };
  EXPECT_EQ(content("last_result.qxr"), "2");
  EXPECT_EQ(content("previous_result.qxr"), "1");
  EXPECT_FALSE(fs::exists(folder / "last_result.$$$"));
  EXPECT_FALSE(run_.RecoveryFailed);
  host_.Save = [](const std::string&) { return false; };
  run_.SaveRecoveryFile();
  EXPECT_TRUE(run_.RecoveryFailed);
  run_.SaveRecoveryFile();
  // Two good saves and the failed one; the fourth call does not reach the host.
  EXPECT_EQ(host_.Saved.size(), 3u) << "no save after a failure";
  // A failed save leaves the last good copy in place.
  EXPECT_EQ(content("last_result.qxr"), "2");
}

TEST(RunArithmetic, RatesDirectionsAndMilliseconds) {
  // Unit 1 is per minute (60 / 60 = 1 Hz), unit 5 is thousands per second (2 * 1000) and unit 0 is
  // per second; the fallback divides by 3600, so 7200 gives 2.
  EXPECT_DOUBLE_EQ(RunRateHz(60, 1), 1.0);
  EXPECT_DOUBLE_EQ(RunRateHz(2, 5), 2000.0);
  EXPECT_DOUBLE_EQ(RunRateHz(10, 0), 10.0);
  EXPECT_DOUBLE_EQ(RunRateHz(7200, 9), 2.0) << "any other unit is per hour";
  // Several settings share one direction code, and values outside the known ones, here 0, 4 and
  // -2, give 0.
  const std::pair<int16_t, uint8_t> directions[] = {{-1, 1}, {3, 1}, {1, 2}, {5, 2}, {2, 3}, {6, 3},
                                                    {7, 4},  {8, 5}, {0, 0}, {4, 0}, {-2, 0}};
  for (const auto& [updown, code] : directions) EXPECT_EQ(TriggerDirection(updown), code) << updown;
  // Values beyond the 32-bit range are clamped to its ends, since converting them directly would
  // be undefined; within it they are rounded, 1234.5 to 1235.
  EXPECT_EQ(SaturatedMs(1e12), INT32_MAX);
  EXPECT_EQ(SaturatedMs(-1e12), INT32_MIN);
  EXPECT_EQ(SaturatedMs(1234.5), 1235);
  // The tick counter may wrap between the two readings: 0x100 ticks up to the wrap and 0x100 after
  // it make 0x200, which unsigned subtraction gives.
  EXPECT_EQ(TicksSince(0xFFFFFF00u, 0x100u), 0x200u);
}

}  // namespace
