#include "foundation/services/OneShotTimer.h"

#include "platform/ce/Clock.h"

namespace {
std::atomic<bool> gRunning{false};
std::atomic<platform::TimerId> gTimer{0};
}  // namespace

bool StartOneShotTimer(std::atomic<bool>& Flag, uint16_t DelayMs) {
  StopOneShotTimer();
  gRunning = true;
  // The caller's flag first: once the running flag is clear the callback touches nothing of
  // the caller's, and while it is set StopOneShotTimer cancels, which waits for a running callback.
  const platform::TimerId id = platform::CurrentClock().StartTimer(DelayMs, [&Flag] {
    Flag = true;
    gRunning = false;
  });
  if (id == 0) {
    gRunning = false;
    return false;
  }
  gTimer = id;
  return true;
}

void StopOneShotTimer() {
  const platform::TimerId id = gTimer.exchange(0);
  if (gRunning && id != 0) platform::CurrentClock().CancelTimer(id);
  gRunning = false;
}

bool OneShotTimerRunning() { return gRunning; }
