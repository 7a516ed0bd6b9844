#include "platform/i2c/DeviceEvent.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex tableMutex;
std::map<DeviceEventHandle, std::weak_ptr<Event>> table;
DeviceEventHandle nextHandle = 0x100;

}  // namespace

DeviceEvent::DeviceEvent() : event_(std::make_shared<Event>(false)) {
  std::lock_guard lock(tableMutex);
  do {
    handle_ = nextHandle++;
  } while (handle_ == 0 || table.count(handle_));
  table.emplace(handle_, event_);
}

DeviceEvent::~DeviceEvent() {
  std::lock_guard lock(tableMutex);
  table.erase(handle_);
}

bool SetDeviceEvent(DeviceEventHandle handle) {
  std::shared_ptr<Event> event;
  {
    std::lock_guard lock(tableMutex);
    auto it = table.find(handle);
    if (it == table.end()) return false;
    event = it->second.lock();
  }
  if (!event) return false;
  event->Set();
  return true;
}

}  // namespace platform
