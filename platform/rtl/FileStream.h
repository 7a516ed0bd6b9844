#pragma once
// A stream on a file of the device, named by its device path.
#include <cstdint>
#include <string>

#include "platform/rtl/Stream.h"

constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFF00;  // create or truncate, read and write

class TFileStream : public TStream {
public:
  // Raises EFOpenError when the file cannot be opened or created.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;  // closes quietly; use Close to learn of errors

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;

  // Flushes and closes; raises EStreamError when the data could not be written.
  void Close();
  // Closes without waiting for the disk, for files that do not outlive the program (extracted
  // temporary copies); raises EStreamError when a write or the close failed.
  void CloseUnflushed();
  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
  int fd_ = -1;
  bool writeFailed_ = false;
};
