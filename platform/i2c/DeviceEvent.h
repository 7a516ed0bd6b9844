#pragma once
// Events that a bus block names by a 32-bit handle (its completion event field). The library
// owns the event; the board sets it through the handle, and a handle whose event is gone sets
// nothing.
#include <cstdint>
#include <memory>

#include "platform/ce/Event.h"

namespace platform {

using DeviceEventHandle = std::uint32_t;

// An auto-reset event, not set at first, with a handle for the blocks (never 0).
class DeviceEvent {
 public:
  DeviceEvent();
  ~DeviceEvent();
  DeviceEvent(const DeviceEvent&) = delete;
  DeviceEvent& operator=(const DeviceEvent&) = delete;

  DeviceEventHandle Handle() const { return handle_; }
  Event& Get() { return *event_; }
  bool Wait(std::uint32_t timeout) { return event_->Wait(timeout); }
  void Reset() { event_->Reset(); }

 private:
  std::shared_ptr<Event> event_;
  DeviceEventHandle handle_;
};

// Sets the event of a handle; false when no live event has it.
bool SetDeviceEvent(DeviceEventHandle handle);

}  // namespace platform
