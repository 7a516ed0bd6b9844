#include "interface/driver/RunClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "interface/services/InterfaceServices.h"
#include "interface/tests/driver/DriverFixture.h"
#include "platform/ce/Clock.h"
#include "platform/ce/MultimediaTime.h"

namespace {

class RunClockTest : public DriverFixture {
protected:
  platform::VirtualClock clock_{(0xFFFFFFFFull - 1000) * 1000};  // the tick wraps during the tests
  platform::ScopedClock scoped_{clock_};
};

TEST_F(RunClockTest, TheRunsClockStartsAtTheElapsedTimeAndAsksForTheResolutionOnce) {
  const int32_t requests = platform::TimerPeriodRequests();
  StartMeasurementClock(-500);
  EXPECT_TRUE(ClockRunning());
  EXPECT_DOUBLE_EQ(ClockTime(), -0.5) << "a negative start counts up from there";
  EXPECT_EQ(platform::TimerPeriodRequests(), requests + 1);
  clock_.Advance(2500);  // past the tick's wrap
  EXPECT_DOUBLE_EQ(ClockTime(), 2.0);
  StopMeasurementClock();
  EXPECT_EQ(platform::TimerPeriodRequests(), requests);
  StopMeasurementClock();
  EXPECT_EQ(platform::TimerPeriodRequests(), requests);
  // Stopped and no measurement: the last reading stays.
  clock_.Advance(1000);
  EXPECT_DOUBLE_EQ(ClockTime(), 2.0);
  ResetMeasurementClock();
  EXPECT_EQ(ClockTime(), 0.0);

  StartMeasurementClock(2000);
  EXPECT_DOUBLE_EQ(ClockTime(), 2.0);
  StopMeasurementClock();
}

TEST_F(RunClockTest, ASpeedChangeKeepsTheTimeCounted) {
  StartMeasurementClock(0);
  clock_.Advance(1000);
  SetClockSpeed(2.0, 0.5);
  EXPECT_DOUBLE_EQ(ClockTime(), 1.5);
  clock_.Advance(1000);
  EXPECT_DOUBLE_EQ(ClockTime(), 3.5);
  EXPECT_DOUBLE_EQ(GetClockSpeed(), 2.0);
  EXPECT_DOUBLE_EQ(GetClockOffset(), 0.5);
  // The same speed again starts no new span.
  SetClockSpeed(2.0, 0.0);
  clock_.Advance(500);
  EXPECT_DOUBLE_EQ(ClockTime(), 4.0);
  StopMeasurementClock();
  SetClockSpeed(1.0, 0.0);
}

TEST_F(RunClockTest, AStoppedClockReadsTheMeasuredPointWhileTheInterfaceMeasures) {
  StartMeasurementClock(5000);
  EXPECT_DOUBLE_EQ(ClockTime(), 5.0);
  StopMeasurementClock();
  // No board bound yet: the last reading stays.
  SetInterfaceStarted(true);
  EXPECT_DOUBLE_EQ(ClockTime(), 5.0);

  // No activity: the board without driver, which has no points.
  initcardint();
  ASSERT_NE(FallbackBoard(), nullptr);
  EXPECT_EQ(ipboard(), FallbackBoard());
  EXPECT_FALSE(FallbackBoard()->HasDriver);
  EXPECT_EQ(ClockTime(), 0.0);

  Install("Recording", "Rec");
  auto board = CreateBoard(Dll("Rec"), true);
  ASSERT_NE(board, nullptr);
  TInterfaceServices services;
  services.ActivityBoard = [&](TBoard*& b) {
    b = board.get();
    return true;
  };
  InstallInterfaceServices(services);
  initcardint();
  EXPECT_EQ(ipboard(), board.get());
  // The newest point's time, then the point the run reads.
  EXPECT_EQ(ClockTime(), -100.0);
  board->SetMeasurementIndex(7);
  EXPECT_EQ(ClockTime(), 700.0);
  EXPECT_EQ(board->MeasuredTime(), 700.0);
  SetInterfaceStarted(false);
  EXPECT_EQ(board->MeasuredTime(), 700.0);
  EXPECT_EQ(ClockTime(), 700.0);
}

TEST_F(RunClockTest, AnActivityBoxWithoutBoardIsAnInternalError) {
  TInterfaceServices services;
  services.ActivityBoard = [](TBoard*& b) {
    b = nullptr;
    return true;
  };
  InstallInterfaceServices(services);
  try {
    initcardint();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Internal error -- currentactivity.box.box.board = nil in initcardint");
  }
  // An activity without an interface description reads the fallback board.
  services.ActivityBoard = [](TBoard*&) { return false; };
  InstallInterfaceServices(services);
  initcardint();
  EXPECT_EQ(ipboard(), FallbackBoard());
}

TEST_F(RunClockTest, ShutdownFreesTheFallbackBoardAndTheLibraries) {
  initcardint();
  Install("RecordingPlain", "Rec");
  bool viaBridge = false;
  ASSERT_NE(LoadLib(Dll("Rec"), false, viaBridge), nullptr);
  StartMeasurementClock(0);
  const int32_t requests = platform::TimerPeriodRequests();
  ShutdownInterface();
  EXPECT_EQ(FallbackBoard(), nullptr);
  EXPECT_EQ(ipboard(), nullptr);
  EXPECT_EQ(LibList().Count, 0);
  EXPECT_THAT(Log("Rec"), ::testing::ElementsAre("load", "unload"));
  EXPECT_FALSE(ClockRunning());
  EXPECT_EQ(platform::TimerPeriodRequests(), requests - 1);
}

}  // namespace
