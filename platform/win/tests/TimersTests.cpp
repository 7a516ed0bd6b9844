/*
 * Drives window timers by hand through a virtual clock, so no test sleeps. Advancing the clock
 * queues WM_TIMER messages, and only a dispatch hands them to Ticks, which records the timer ids.
 * The fixture empties the message queue around each test.
 */
#include "platform/win/Timers.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ce/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace platform;

namespace {

class Ticks : public Window {
public:
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM) override {
    if (msg == WM_TIMER) ids.push_back(wParam);
    return 0;
  }
  std::vector<WPARAM> ids;
};

class TimersTest : public ::testing::Test {
protected:
  void SetUp() override { ClearPostedMessages(); }
  void TearDown() override { ClearPostedMessages(); }
  VirtualClock clock;
  // Declared after the clock, so it is destroyed before the clock it refers to.
  ScopedClock installed{clock};
};

TEST_F(TimersTest, ABusyWindowHasOneTickWaitingAtATime) {
  Ticks w;
  EXPECT_EQ(SetTimer(w.Handle(), 7, 100), 7u);
  clock.Advance(99);
  EXPECT_FALSE(HasPostedMessages());
  clock.Advance(1);
  clock.Advance(400);  // four more ticks while the first still waits
  EXPECT_EQ(DispatchPostedMessages(), 1u);
  EXPECT_EQ(w.ids, std::vector<WPARAM>{7});
  clock.Advance(100);
  MSG peeked;
  ASSERT_TRUE(PeekMessage(peeked, w.Handle(), WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "found by its number";
  EXPECT_EQ(peeked.wParam, 7u);
  ClearPostedMessages();  // a dropped tick does not stop the timer
  clock.Advance(100);
  EXPECT_EQ(DispatchPostedMessages(), 1u);
  EXPECT_EQ(w.ids.size(), 2u);
}

TEST_F(TimersTest, KillingDropsTheWaitingTickAndRestartingTakesTheNewInterval) {
  Ticks w;
  SetTimer(w.Handle(), 1, 100);
  SetTimer(w.Handle(), 2, 0);  // raised to the minimum
  clock.Advance(100);
  EXPECT_TRUE(KillTimer(w.Handle(), 1));
  EXPECT_FALSE(KillTimer(w.Handle(), 1));
  DispatchPostedMessages();
  // Timer 2 ran through the whole 100 as well, yet only one of its ticks was waiting.
  EXPECT_EQ(w.ids, std::vector<WPARAM>{2});

  w.ids.clear();
  // Setting an id again replaces its interval: nothing at 299, one tick at 300.
  SetTimer(w.Handle(), 2, 300);
  clock.Advance(299);
  DispatchPostedMessages();
  EXPECT_TRUE(w.ids.empty());
  clock.Advance(1);
  DispatchPostedMessages();
  EXPECT_EQ(w.ids, std::vector<WPARAM>{2});

  EXPECT_EQ(SetTimer(w.Handle(), 0, 10), 0u);
  EXPECT_EQ(SetTimer(123456, 1, 10), 0u);
}

TEST_F(TimersTest, AWindowTakesItsTimersWithIt) {
  {
    Ticks w;
    SetTimer(w.Handle(), 1, 50);
    // Leaves a tick waiting when the window goes.
    clock.Advance(50);
  }
  EXPECT_FALSE(HasPostedMessages());
  clock.Advance(500);
  EXPECT_FALSE(HasPostedMessages());
}

}  // namespace
