#include "platform/rtl/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
  std::string host;
  try {
    host = platform::HostPath(fileName).string();
  } catch (const std::exception& e) {
    throw EFOpenError("Cannot open file \"" + fileName + "\": " + e.what());
  }
  // Non-blocking only for the open itself: a named pipe under the device root must not stall it.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (mode == fmCreate) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  fd_ = ::open(host.c_str(), flags, 0666);
  if (fd_ < 0) {
    const std::string verb = mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"";
    throw EFOpenError(verb + fileName + "\": " + std::strerror(errno));
  }
  // The device holds only files and folders; pipes, sockets and device nodes are refused.
  struct stat st {};
  const bool known = ::fstat(fd_, &st) == 0;
  if (known && !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file \"" + fileName + (S_ISDIR(st.st_mode) ? "\": it is a folder" : "\": it is not a file"));
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  if (mode == fmCreate) platform::NoteHostEntryCreated(host);
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeFailed_ = true;
      break;
    }
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (fd_ < 0) return 0;
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : (origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END);
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? ::lseek(fd_, 0, SEEK_CUR) : r;
}

void TFileStream::SetSize(int64_t newSize) {
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(newSize < 0 ? 0 : newSize)) != 0)
    throw EStreamError("Cannot change the size of \"" + fileName_ + "\"");
  if (Position() > newSize) Seek(newSize, TSeekOrigin::soBeginning);
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  const bool synced = ::fsync(fd_) == 0 || errno == EINVAL;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (writeFailed_ || !synced || !closed) throw EStreamError("Cannot write file \"" + fileName_ + "\"");
}

void TFileStream::CloseUnflushed() {
  if (fd_ < 0) return;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (writeFailed_ || !closed) throw EStreamError("Cannot write file \"" + fileName_ + "\"");
}
