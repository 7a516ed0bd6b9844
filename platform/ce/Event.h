#pragma once
// Manual- and auto-reset events. Waits follow the current clock: on a virtual clock a wait
// moves the time on to the next due timer or to its deadline instead of blocking.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/ce/Clock.h"

namespace platform {

class Event {
public:
  explicit Event(bool manualReset, bool initiallySet = false) : manualReset_(manualReset), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // A manual-reset event releases every waiter and stays set; an auto-reset event releases one
  // waiter and is reset by it.
  void Set();
  void Reset();
  // True when the event was set within the time-out (milliseconds or INFINITE).
  bool Wait(std::uint32_t timeout = INFINITE);

private:
  bool TakeLocked();
  bool WaitVirtual(VirtualClock& clock, std::uint32_t timeout);

  const bool manualReset_;
  bool set_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace platform
