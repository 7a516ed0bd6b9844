#include "platform/i2c/BusDriver.h"

#include <mutex>
#include <string>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/LastError.h"

namespace platform {

namespace {

struct Driver {
  std::mutex mutex;
  std::shared_ptr<SimulatedBoard> board;
  std::shared_ptr<SimulatedBoard> openBoard;  // the board of the open handle
  DeviceHandle handle = 0;                    // 0: not open
  DeviceHandle lastHandle = 0;
  std::uint32_t opens = 0;
};

// Never destroyed: a board made at the first open keeps running on the process's clock,
// which may be gone by the time static objects are destroyed.
Driver& TheDriver() {
  static Driver* driver = new Driver;
  return *driver;
}

bool IsDriverName(std::u16string_view name) {
  if (name.size() != I2cDriverName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != I2cDriverName[i]) return false;
  }
  return true;
}

std::shared_ptr<SimulatedBoard> BoardFor(DeviceHandle handle) {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  if (handle == 0 || handle != d.handle) return nullptr;
  return d.openBoard;
}

}  // namespace

DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t, std::uint32_t, std::uint32_t disposition,
                              std::uint32_t) {
  if (!IsDriverName(name)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_DEVICE_HANDLE;
  }
  if (disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_DEVICE_HANDLE;
  }
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  if (d.handle != 0) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_DEVICE_HANDLE;
  }
  if (!d.board) {
    try {
      d.board = std::make_shared<SimulatedBoard>(LoadHardwareFile());
    } catch (const std::exception& e) {
      OutputDebugString(std::string("I2C0: ") + e.what() + "\r\n");
      SetLastError(ERROR_GEN_FAILURE);
      return INVALID_DEVICE_HANDLE;
    }
  }
  d.openBoard = d.board;
  d.handle = ++d.lastHandle;
  ++d.opens;
  return d.handle;
}

bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                     std::uint32_t outSize, std::uint32_t* bytesReturned) {
  std::shared_ptr<SimulatedBoard> board = BoardFor(handle);
  if (!board) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Nothing the board does may throw into the caller: a driver call fails instead.
  try {
    return board->Control(code, in, inSize, out, outSize, bytesReturned);
  } catch (const std::exception& e) {
    OutputDebugString(std::string("I2C0: ") + e.what() + "\r\n");
  } catch (...) {
    OutputDebugString("I2C0: unknown failure\r\n");
  }
  SetLastError(ERROR_GEN_FAILURE);
  return false;
}

bool CloseDeviceHandle(DeviceHandle handle) {
  std::shared_ptr<SimulatedBoard> board;
  {
    Driver& d = TheDriver();
    std::lock_guard lock(d.mutex);
    if (handle == 0 || handle != d.handle) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    d.handle = 0;
    board = std::move(d.openBoard);
  }
  board->HandleClosed();
  return true;
}

std::shared_ptr<SimulatedBoard> InstallBoard(std::shared_ptr<SimulatedBoard> board) {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  std::swap(d.board, board);
  return board;
}

std::shared_ptr<SimulatedBoard> CurrentBoard() {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  return d.board;
}

std::uint32_t DriverOpenCount() {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  return d.opens;
}

}  // namespace platform
