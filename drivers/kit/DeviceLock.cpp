#include "drivers/kit/DeviceLock.h"

#include <exception>
#include <string>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/NamedLock.h"

namespace driverkit {

DeviceLock::DeviceLock() noexcept {
  try {
    lock_ = std::make_unique<platform::NamedLock>(DeviceLockName);
  } catch (const std::exception& e) {
    platform::OutputDebugString(std::string("device lock: ") + e.what());
  }
}

DeviceLock::~DeviceLock() = default;

bool DeviceLock::Take() noexcept {
  if (!lock_) return false;
  try {
    return lock_->Acquire(1);
  } catch (const std::exception& e) {
    platform::OutputDebugString(std::string("device lock: ") + e.what());
    return false;
  }
}

bool DeviceLock::Held() const noexcept { return lock_ && lock_->IsHeld(); }

}  // namespace driverkit
