#pragma once
// A lock by name between threads and processes: flock on a lock file in
// <device root>/.kesto/locks, so that the kernel releases it when its holder dies.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ce/Clock.h"

namespace platform {

// Each object is its own holder: two objects of one name exclude each other, also in one
// process. The lock is released at destruction. An object is used by one thread at a time.
class NamedLock {
public:
  // The name may hold any character; it is encoded so that it stays inside the lock folder.
  // Throws std::invalid_argument for an empty or over-long name.
  explicit NamedLock(std::string_view name);
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // A lock file that cannot be opened or locked (other than being held elsewhere) raises FileError.
  bool TryAcquire();
  // Polls on the current clock; INFINITE blocks until the lock is free. True when held.
  bool Acquire(std::uint32_t timeout = INFINITE);
  void Release();
  bool IsHeld() const { return held_; }

private:
  void Open();

  std::filesystem::path file_;
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace platform
