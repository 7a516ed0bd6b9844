#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/Event.h"

using namespace platform;

TEST(VirtualClock, TimersFireInDueOrderInsideAdvanceOnTheAdvancingThread) {
  VirtualClock clock;
  std::vector<std::pair<char, std::uint64_t>> fired;
  const auto thread = std::this_thread::get_id();
  auto record = [&](char name) {
    return [&, name] {
      EXPECT_EQ(std::this_thread::get_id(), thread);
      fired.emplace_back(name, clock.Microseconds());
    };
  };
  clock.StartTimer(30, record('c'));
  clock.StartTimer(10, record('a'));
  clock.StartTimer(10, record('b'));  // same time: start order
  const TimerId cancelled = clock.StartTimer(20, record('x'));
  clock.StartTimer(15, [&] {
    fired.emplace_back('s', clock.Microseconds());
    clock.StartTimer(5, record('n'));  // due inside the same advance
  });
  clock.StartTimer(31, record('z'));
  EXPECT_TRUE(clock.CancelTimer(cancelled));
  EXPECT_FALSE(clock.CancelTimer(cancelled));

  clock.Advance(30);
  const std::vector<std::pair<char, std::uint64_t>> expected = {
      {'a', 10'000}, {'b', 10'000}, {'s', 15'000}, {'n', 20'000}, {'c', 30'000}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.Microseconds(), 30'000u);
  clock.Advance(1);
  EXPECT_EQ(fired.back(), std::make_pair('z', std::uint64_t{31'000}));
}

TEST(VirtualClock, TheTickCountWrapsIn32Bits) {
  VirtualClock clock((std::uint64_t{0xFFFFFFFF} - 5) * 1000);
  const std::uint32_t before = clock.TickCount();
  clock.Advance(10);
  EXPECT_LT(clock.TickCount(), before);
  EXPECT_EQ(static_cast<std::uint32_t>(clock.TickCount() - before), 10u);
}

TEST(VirtualClock, InstalledItTakesSleepsAndTicksUntilTheScopeEnds) {
  VirtualClock clock(1'000'000);
  {
    ScopedClock installed(clock);
    EXPECT_EQ(&CurrentClock(), &clock);
    const std::uint32_t start = GetTickCount();
    Sleep(60'000);  // returns at once
    EXPECT_EQ(GetTickCount() - start, 60'000u);
    EXPECT_EQ(MonotonicMicroseconds(), 61'000'000u);
  }
  EXPECT_NE(&CurrentClock(), &clock);
}

TEST(VirtualClock, AFailingCallbackIsReportedAndTheRestStillFire) {
  CapturedDebugOutput output;
  ScopedDebugSink sink(output);
  VirtualClock clock;
  bool later = false;
  clock.StartTimer(1, [] { throw std::runtime_error("broken"); });
  clock.StartTimer(2, [&] { later = true; });
  EXPECT_NO_THROW(clock.Advance(5));
  EXPECT_TRUE(later);
  EXPECT_NE(output.Text().find("broken"), std::string::npos);
}

TEST(RealClock, AOneShotTimerRunsOnTheTimerThread) {
  RealClock clock;
  Event fired(true);
  std::thread::id timerThread;
  clock.StartTimer(20, [&] {
    timerThread = std::this_thread::get_id();
    fired.Set();
  });
  ASSERT_TRUE(fired.Wait(10'000));
  EXPECT_NE(timerThread, std::this_thread::get_id());

  bool late = false;
  const TimerId id = clock.StartTimer(60'000, [&] { late = true; });
  EXPECT_TRUE(clock.CancelTimer(id));
  EXPECT_FALSE(clock.CancelTimer(id));
  EXPECT_FALSE(late);
}

TEST(RealClock, CancelWaitsForARunningCallback) {
  RealClock clock;
  Event started(true);
  Event release(true);
  bool finished = false;
  const TimerId id = clock.StartTimer(0, [&] {
    started.Set();
    release.Wait();
    finished = true;
  });
  ASSERT_TRUE(started.Wait(10'000));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.Set();
  });
  EXPECT_FALSE(clock.CancelTimer(id));
  EXPECT_TRUE(finished);  // the caller may now free what the callback used
  releaser.join();
}

TEST(RealClock, TheRateSettingIsAWholeNumberElseOne) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {nullptr, 1}, {"", 1}, {"20", 20}, {"1", 1}, {"0", 1}, {"-3", 1}, {"2.5", 1}, {"fast", 1}, {"1000", 1000},
      {"1001", 1}, {"99999999999999999999", 1}};
  for (const auto& [text, rate] : cases) EXPECT_EQ(ClockRateSetting(text), rate) << (text ? text : "(unset)");
}

TEST(RealClock, AFasterClockRunsItsSleepsTimersAndWaitsThatManyTimesFaster) {
  RealClock clock(1000);
  ScopedClock installed(clock);
  const auto steadyStart = std::chrono::steady_clock::now();
  const std::uint64_t start = clock.Microseconds();
  clock.Sleep(2'000);
  EXPECT_GE(clock.Microseconds() - start, 2'000'000u);
  Event fired(true);
  clock.StartTimer(3'000, [&] { fired.Set(); });
  EXPECT_FALSE(Event(true).Wait(1'000)) << "a wait times out in its own clock's time";
  EXPECT_TRUE(fired.Wait(60'000));
  // 6 s of the clock; far less of steady time, however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - steadyStart, std::chrono::seconds(3));
}
