#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"

int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  char buffer[65536];
  int64_t done = 0;
  while (done < count) {
    const int64_t chunk = std::min<int64_t>(count - done, sizeof buffer);
    source.ReadBuffer(buffer, chunk);
    WriteBuffer(buffer, chunk);
    done += chunk;
  }
  return done;
}

std::string TStream::ReadRest() {
  std::string out;
  char buffer[65536];
  for (;;) {
    const int64_t n = Read(buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

TMemoryStream::~TMemoryStream() { std::free(memory_); }

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (count > std::numeric_limits<int64_t>::max() - position_) return 0;
  const int64_t end = position_ + count;
  if (end > size_) {
    if (end > capacity_) {
      int64_t wanted = end;
      Realloc(wanted);
    }
    // A write behind the end leaves zeros in the gap, never old heap bytes.
    if (position_ > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : (origin == TSeekOrigin::soCurrent ? position_ : size_);
  // Offsets may come from files: one beyond the range stops at its end instead of wrapping.
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) target = std::numeric_limits<int64_t>::max();
  position_ = std::max<int64_t>(target, 0);
  return position_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) newSize = 0;
  if (newSize > capacity_) {
    int64_t wanted = newSize;
    Realloc(wanted);
  }
  if (newSize > size_) std::memset(memory_ + size_, 0, static_cast<size_t>(newSize - size_));
  size_ = newSize;
  if (position_ > size_) position_ = size_;
}

void TMemoryStream::Clear() {
  std::free(memory_);
  memory_ = nullptr;
  size_ = position_ = capacity_ = 0;
}

void TMemoryStream::Realloc(int64_t& newCapacity) {
  constexpr int64_t block = 8192;
  if (newCapacity > 0 && newCapacity <= std::numeric_limits<int64_t>::max() - block)
    newCapacity = (newCapacity + block - 1) & ~(block - 1);
  SetCapacity(newCapacity);
}

void TMemoryStream::SetCapacity(int64_t newCapacity) {
  if (newCapacity == capacity_) return;
  if (newCapacity <= 0) {
    std::free(memory_);
    memory_ = nullptr;
    capacity_ = 0;
    return;
  }
  void* p = std::realloc(memory_, static_cast<size_t>(newCapacity));
  if (!p) throw std::bad_alloc();
  memory_ = static_cast<char*>(p);
  capacity_ = newCapacity;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t n = source.Size();
  SetSize(n);
  position_ = 0;
  if (n > 0) source.ReadBuffer(memory_, n);
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (size_ > 0) target.WriteBuffer(memory_, size_);
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
  file.Close();
}
