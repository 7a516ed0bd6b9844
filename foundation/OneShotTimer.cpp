#include "OneShotTimer.h"

#include "Clock.h"

namespace {
std::atomic<bool> gRunning{false};
std::atomic<platform::TimerId> gTimer{0};
}  // namespace

bool StartOneShotTimer(std::atomic<bool>& Flag, uint16_t DelayMs) {
  StopOneShotTimer();
  gRunning = true;
  const platform::TimerId id = platform::CurrentClock().StartTimer(DelayMs, [&Flag] {
    gRunning = false;
    Flag = true;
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
