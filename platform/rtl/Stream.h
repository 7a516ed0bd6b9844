#pragma once
// Byte streams of the class library: the abstract stream and the memory stream.
// The file stream (device paths) is in FileStream.h.
#include <cstdint>
#include <string>

#include "platform/rtl/Object.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
  // Plain transfers: answer how many bytes were moved, which may be fewer than asked.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t newSize);

  // Checked transfers: raise EStreamError when the stream delivers or takes fewer bytes.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies count bytes from source (count 0: the whole source from its start); answers the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  // The rest of the stream from the current position.
  std::string ReadRest();
  void WriteString(const std::string& bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t newSize) override;

  char* Memory() { return memory_; }
  const char* Memory() const { return memory_; }
  int64_t Capacity() const { return capacity_; }
  void Clear();

  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  std::string DataString() const { return std::string(memory_, static_cast<size_t>(size_)); }

protected:
  // Chooses the capacity for a request of newCapacity bytes (the base rounds up to 8 KiB blocks)
  // and reallocates; descendants change the growth policy.
  virtual void Realloc(int64_t& newCapacity);
  void SetCapacity(int64_t newCapacity);

private:
  char* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
  int64_t capacity_ = 0;
};
