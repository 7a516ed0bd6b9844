#include "data/measurement/UserBreak.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "testing/RecordingShell.h"

namespace {

using namespace platform;

class Recorder : public Window {
public:
  LRESULT WndProc(UINT msg, WPARAM, LPARAM) override {
    Seen.push_back(msg);
    return 0;
  }
  std::vector<UINT> Seen;
};

class UserBreak : public ::testing::Test {
protected:
  void SetUp() override {
    harness::Shell().Install([this](TShellServices& s) {
      s.KeyState = [this](int key) { return key == 27 && escape_; };
      s.PrimaryButton = [this] { return stylus_; };
      s.EventLoop = [this] { ++eventLoopTurns_; };
      s.FlushInput = [this] { ++eventLoopFlushes_; };
    });
  }

  // Messages still queued, in order.
  std::vector<UINT> Queued() {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessage(m, 0, 0, 0, PM_REMOVE)) out.push_back(m.message);
    return out;
  }

  bool escape_ = false;
  bool stylus_ = false;
  int eventLoopTurns_ = 0;
  int eventLoopFlushes_ = 0;
};

TEST_F(UserBreak, EscapeSetsTheStopWishForGood) {
  EXPECT_FALSE(UserBreakRequested());
  escape_ = true;
  EXPECT_TRUE(UserBreakRequested());
  escape_ = false;
  EXPECT_TRUE(UserBreakRequested());
  EXPECT_TRUE(StopRequested());
}

TEST_F(UserBreak, ATapNeverStopsAQuickRunNorCancelsAStop) {
  SetQuickRun(true);
  stylus_ = true;
  EXPECT_FALSE(UserBreakRequested());
  SetStopRequested(true);  // the stop button
  EXPECT_TRUE(UserBreakRequested());
}

TEST_F(UserBreak, PollingHandlesEverythingAndNoticesEscape) {
  Recorder w;
  PostMessage(w.Handle(), WM_PAINT, 0, 0);
  PostMessage(w.Handle(), WM_LBUTTONDOWN, 0, 0);
  escape_ = true;
  PollMessagesAndBreak();
  EXPECT_EQ(w.Seen, (std::vector<UINT>{WM_PAINT, WM_LBUTTONDOWN}));
  EXPECT_EQ(eventLoopTurns_, 1);
  EXPECT_TRUE(StopRequested());
}

TEST_F(UserBreak, AQuickRunTakesOnlyCopyDataAndLeavesEscapeToTheCaller) {
  Recorder w;
  SetQuickRun(true);
  escape_ = true;
  PostMessage(w.Handle(), WM_PAINT, 0, 0);
  PostMessage(w.Handle(), WM_LBUTTONDOWN, 0, 0);
  PostMessage(w.Handle(), WM_COPYDATA, 1, 0);
  PostMessage(w.Handle(), WM_COPYDATA, 2, 0);
  PollMessagesAndBreak();
  EXPECT_EQ(w.Seen, std::vector<UINT>{WM_COPYDATA});
  EXPECT_EQ(eventLoopTurns_, 0);
  EXPECT_FALSE(StopRequested());
  EXPECT_TRUE(UserBreakRequested());

  // After the run the tap is thrown away; the paint and the second copy-data stay.
  FlushInputMessages();
  EXPECT_EQ(Queued(), (std::vector<UINT>{WM_PAINT, WM_COPYDATA}));
}

TEST_F(UserBreak, FlushDropsEveryInputRangeAndNothingElse) {
  Recorder w;
  const UINT posted[] = {WM_MOUSEFIRST,   WM_KEYDOWN, WM_PAINT,         WM_MOUSELAST,   WM_NCMOUSEFIRST,
                         WM_KEYLAST,      WM_TIMER,   WM_NCMOUSELAST,   WM_LBUTTONUP,   WM_COMMAND,
                         WM_NCMOUSELAST + 1, WM_MOUSELAST + 1, WM_CHAR};
  for (UINT m : posted) PostMessage(w.Handle(), m, 0, 0);
  FlushInputMessages();
  EXPECT_EQ(Queued(), (std::vector<UINT>{WM_PAINT, WM_TIMER, WM_COMMAND, WM_NCMOUSELAST + 1, WM_MOUSELAST + 1}));
  EXPECT_TRUE(w.Seen.empty());
  EXPECT_EQ(eventLoopFlushes_, 1) << "the event loop drops what waits there too";
}

}  // namespace
