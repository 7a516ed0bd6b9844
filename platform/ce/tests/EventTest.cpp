#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/ce/Event.h"
#include "platform/ce/NamedEvent.h"

using namespace platform;

TEST(Event, AutoResetReleasesOneWaitManualResetStaysSet) {
  Event automatic(false, true);
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  automatic.Reset();
  EXPECT_FALSE(automatic.Wait(0));

  Event manual(true);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));
}

TEST(Event, WaitersOnOtherThreadsAreReleasedAsTheKindSays) {
  Event manual(true);
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { passed += manual.Wait() ? 1 : 0; });
  manual.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(passed, 3);

  Event automatic(false);
  Event done(false);
  passed = 0;
  waiters.clear();
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      automatic.Wait();
      ++passed;
      done.Set();
    });
  }
  automatic.Set();
  ASSERT_TRUE(done.Wait(10'000));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(passed, 1);
  automatic.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(passed, 2);
}

TEST(Event, OnTheVirtualClockAWaitRunsTheTimersAndEndsAtTheOneThatSetsIt) {
  VirtualClock clock;
  ScopedClock installed(clock);
  Event event(false);
  int ticks = 0;
  clock.StartTimer(100, [&] { ++ticks; });
  clock.StartTimer(300, [&] { event.Set(); });
  clock.StartTimer(300, [&] { ++ticks; });
  clock.StartTimer(900, [&] { ++ticks; });

  EXPECT_TRUE(event.Wait(1000));
  EXPECT_EQ(clock.Microseconds(), 300'000u);
  EXPECT_EQ(ticks, 1);  // the wait stops right after the timer that set the event

  EXPECT_FALSE(event.Wait(200));
  EXPECT_EQ(clock.Microseconds(), 500'000u);
  EXPECT_EQ(ticks, 2);

  clock.StartTimer(5000, [&] { event.Set(); });
  EXPECT_TRUE(event.Wait(INFINITE));
  EXPECT_EQ(clock.Microseconds(), 5'500'000u);
  EXPECT_EQ(ticks, 3);
}

TEST(Event, OnTheVirtualClockAnEndlessWaitWithoutTimersWaitsForAnotherThread) {
  VirtualClock clock;
  ScopedClock installed(clock);
  Event event(true);
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
  });
  EXPECT_TRUE(event.Wait());
  EXPECT_EQ(clock.Microseconds(), 0u);
  setter.join();
}

TEST(NamedEvent, OpenersShareTheEventWhileOneHoldsIt) {
  auto first = platform::CreateNamedEvent("Test/Shared", false, false);
  auto second = platform::CreateNamedEvent("Test/Shared", true, true);
  EXPECT_EQ(first, second) << "the later opener's kind and state do not count";
  EXPECT_FALSE(second->Wait(0));
  EXPECT_NE(platform::CreateNamedEvent("test/shared", false, false), first) << "names are compared exactly";
  EXPECT_NE(platform::CreateNamedEvent("", false, false), platform::CreateNamedEvent("", false, false));

  first->Set();
  EXPECT_TRUE(second->Wait(0));
  first.reset();
  second.reset();
  EXPECT_TRUE(platform::CreateNamedEvent("Test/Shared", true, true)->Wait(0)) << "made anew once nobody held it";
}
