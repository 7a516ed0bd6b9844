#include "platform/ce/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"

namespace platform {

namespace {

[[noreturn]] void ThrowLockError(const std::filesystem::path& file, int error) {
  throw FileError(file.string(), "Cannot lock \"" + file.string() + "\": " + std::strerror(error),
                  ErrorFromErrno(error));
}

constexpr std::size_t kMaxFileName = 200;
constexpr std::uint32_t kPollMilliseconds = 10;

// Letters, digits, '-' and '_' stay; every other byte becomes %XX, so the name can neither
// leave the folder nor collide with another name.
std::string EncodeName(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return encoded;
}

}  // namespace

NamedLock::NamedLock(std::string_view name) {
  if (name.empty()) throw std::invalid_argument("A named lock needs a name");
  const std::string encoded = EncodeName(name);
  if (encoded.size() > kMaxFileName)
    throw std::invalid_argument("The lock name \"" + std::string(name) + "\" is too long");
  file_ = HostStateFolder() / "locks" / (encoded + ".lock");
}

NamedLock::~NamedLock() { Release(); }

void NamedLock::Open() {
  if (fd_ >= 0) return;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) ThrowLockError(file_, errno);
}

bool NamedLock::TryAcquire() {
  if (held_) return true;
  Open();
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno != EWOULDBLOCK) ThrowLockError(file_, errno);
  held_ = result == 0;
  return held_;
}

bool NamedLock::Acquire(std::uint32_t timeout) {
  if (held_) return true;
  if (timeout == INFINITE) {
    Open();
    int result;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) ThrowLockError(file_, errno);
    held_ = true;
    return true;
  }
  Clock& clock = CurrentClock();
  const std::uint64_t start = clock.Microseconds();
  const std::uint64_t limit = std::uint64_t{timeout} * 1000;
  for (;;) {
    if (TryAcquire()) return true;
    const std::uint64_t elapsed = clock.Microseconds() - start;
    if (elapsed >= limit) return false;
    clock.Sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(kPollMilliseconds, (limit - elapsed + 999) / 1000)));
  }
}

void NamedLock::Release() {
  // Closing the descriptor drops the lock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_ = false;
}

}  // namespace platform
