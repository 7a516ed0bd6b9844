#pragma once
// The device lock that keeps two interface drivers from holding the device at once, in one
// process or across processes: one holder at a time, kept until the library is unloaded.
#include <memory>

namespace platform {
class NamedLock;
}

namespace driverkit {

inline constexpr const char* DeviceLockName = "KestoCE_DriverSemaphore";

class DeviceLock {
public:
  // Made at library load; a lock that cannot be made leaves none, which is never taken.
  DeviceLock() noexcept;
  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Waits at most 1 ms. The holder answers true at once without waiting again.
  bool Take() noexcept;
  bool Held() const noexcept;
  bool Made() const noexcept { return lock_ != nullptr; }

private:
  std::unique_ptr<platform::NamedLock> lock_;
};

}  // namespace driverkit
