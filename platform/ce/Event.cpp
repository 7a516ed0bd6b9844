#include "platform/ce/Event.h"

#include <chrono>

namespace platform {

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (manualReset_) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::TakeLocked() {
  if (!set_) return false;
  if (!manualReset_) set_ = false;
  return true;
}

bool Event::Wait(std::uint32_t timeout) {
  if (auto* virtualClock = dynamic_cast<VirtualClock*>(&CurrentClock())) return WaitVirtual(*virtualClock, timeout);
  auto* realClock = dynamic_cast<RealClock*>(&CurrentClock());
  const auto wait = realClock ? realClock->SteadyDuration(timeout) : std::chrono::microseconds(std::uint64_t{timeout} * 1000);
  std::unique_lock lock(mutex_);
  auto isSet = [this] { return set_; };
  if (timeout == INFINITE) {
    changed_.wait(lock, isSet);
  } else if (!changed_.wait_for(lock, wait, isSet)) {
    return false;
  }
  return TakeLocked();
}

bool Event::WaitVirtual(VirtualClock& clock, std::uint32_t timeout) {
  const std::uint64_t deadline =
      timeout == INFINITE ? UINT64_MAX : clock.Microseconds() + std::uint64_t{timeout} * 1000;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (TakeLocked()) return true;
    }
    // One timer at a time, so that a timer that sets the event ends the wait at its own time.
    if (clock.FireNextTimer(deadline)) continue;
    if (timeout != INFINITE) {
      clock.AdvanceTo(deadline);
      std::lock_guard lock(mutex_);
      return TakeLocked();
    }
    // Nothing due at all: only another thread can set the event or start a timer.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return set_; });
  }
}

}  // namespace platform
