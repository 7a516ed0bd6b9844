#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/ce/Clock.h"
#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"
#include "foundation/services/OneShotTimer.h"
#include "foundation/collections/WaitRec.h"
#include "platform/win/Window.h"

namespace {

// Counts the records freed, so ownership through the queue is visible.
int gFreed = 0;
struct CountedRec : TWaitRec {
  using TWaitRec::TWaitRec;
  ~CountedRec() override { ++gFreed; }
};

// Shows what the main window's handler sees: kinds and targets, in order.
struct RecordingMain : platform::Window {
  std::vector<std::pair<int, TObject*>> seen;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM, platform::LPARAM lParam) override {
    if (msg == platform::WM_DEFERRED_COMMAND) {
      auto* rec = reinterpret_cast<TWaitRec*>(lParam);
      seen.emplace_back(rec->Kind, rec->Target);
    }
    return 0;
  }
};

TEST(DeferredCommand, PostedRecordsArriveInOrderAndAreFreed) {
  RecordingMain main;
  SetMainWindowHandle(main.Handle());
  gFreed = 0;
  TObject a, b;
  EXPECT_TRUE(PostWaitRec(std::make_unique<CountedRec>(wkTable, &a, 0)));
  EXPECT_TRUE(PostWaitRec(std::make_unique<CountedRec>(wkDiagram, &b, 0)));
  EXPECT_TRUE(PostWaitRec(std::make_unique<CountedRec>(3, &b, 0)));  // an unknown kind is freed all the same
  EXPECT_EQ(gFreed, 0);
  platform::DispatchPostedMessages();
  ASSERT_EQ(main.seen.size(), 3u);
  EXPECT_EQ(main.seen[0], std::make_pair(int(wkTable), &a));
  EXPECT_EQ(main.seen[1], std::make_pair(int(wkDiagram), &b));
  EXPECT_EQ(gFreed, 3);

  SendWaitRec(std::make_unique<CountedRec>(wkNotes, &a, 0));
  EXPECT_EQ(main.seen.size(), 4u);
  EXPECT_EQ(gFreed, 4);
  SetMainWindowHandle(0);
}

TEST(DeferredCommand, DroppedWithTheMainWindow) {
  gFreed = 0;
  {
    RecordingMain main;
    SetMainWindowHandle(main.Handle());
    PostWaitRec(std::make_unique<CountedRec>(wkTable, nullptr, 0));
  }
  EXPECT_EQ(gFreed, 1);
  EXPECT_FALSE(PostWaitRec(std::make_unique<CountedRec>(wkTable, nullptr, 0)));
  EXPECT_EQ(gFreed, 2);
  platform::DispatchPostedMessages();
  SetMainWindowHandle(0);
}

TEST(DeferredCommand, Values) {
  TWaitRec plain(wkTable, nullptr, 7);
  EXPECT_FALSE(plain.HasValues);
  for (double v : plain.Values) EXPECT_EQ(v, 0.0);
  auto ranged = TWaitRec::CreateWithValues(wkDiagram, nullptr, 1, 2, 3, 4, 0);
  EXPECT_TRUE(ranged->HasValues);
  EXPECT_EQ(ranged->Values[3], 4.0);
}

TEST(OneShotTimer, FiresOnceOnTheVirtualClock) {
  platform::VirtualClock clock;
  platform::ScopedClock use(clock);
  std::atomic<bool> flag{false};
  ASSERT_TRUE(StartOneShotTimer(flag, 50));
  EXPECT_TRUE(OneShotTimerRunning());
  clock.Advance(49);
  EXPECT_FALSE(flag);
  clock.Advance(1);
  EXPECT_TRUE(flag);
  EXPECT_FALSE(OneShotTimerRunning());
  StopOneShotTimer();  // after it fired: nothing

  std::atomic<bool> second{false};
  ASSERT_TRUE(StartOneShotTimer(second, 20));
  StopOneShotTimer();  // before it fired: killed, the flag stays false
  clock.Advance(100);
  EXPECT_FALSE(second);
}

TEST(OneShotTimer, FiresOnTheRealClock) {
  std::atomic<bool> flag{false};
  ASSERT_TRUE(StartOneShotTimer(flag, 5));
  for (int i = 0; i < 2000 && !flag; ++i) platform::Sleep(1);
  EXPECT_TRUE(flag);
}

}  // namespace
