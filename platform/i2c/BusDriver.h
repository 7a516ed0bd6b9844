#pragma once
// The stream driver "I2C0:" as the hardware library reaches it: open by device name, control
// calls, close. One handle at a time per process: the board is single, so a second open fails
// until the first handle is closed.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ce/LastError.h"
#include "platform/i2c/SimulatedBoard.h"

namespace platform {

using DeviceHandle = std::intptr_t;
constexpr DeviceHandle INVALID_DEVICE_HANDLE = -1;

constexpr std::uint32_t GENERIC_READ = 0x80000000;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000;
constexpr std::uint32_t OPEN_EXISTING = 3;

inline constexpr std::u16string_view I2cDriverName = u"I2C0:";

// Only "I2C0:" (any case) exists, opened with OPEN_EXISTING. The board behind it is the
// installed one, else the one made from the hardware file at the first open. On failure:
// INVALID_DEVICE_HANDLE, with the reason in GetLastError() (a hardware file that does not
// parse also goes to the debug output).
DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t access, std::uint32_t shareMode,
                              std::uint32_t disposition, std::uint32_t flags);
// `in` is a buffer, or for the codes that carry a value in it, the value itself.
bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                     std::uint32_t outSize, std::uint32_t* bytesReturned);
bool CloseDeviceHandle(DeviceHandle handle);

// The board of the process, or null (then the next open makes it from the hardware file).
// Returns the board installed before.
std::shared_ptr<SimulatedBoard> InstallBoard(std::shared_ptr<SimulatedBoard> board);
std::shared_ptr<SimulatedBoard> CurrentBoard();
// Successful opens since the process started, for tests.
std::uint32_t DriverOpenCount();

// Installs a board for its lifetime; the one before comes back afterwards.
class ScopedBoard {
 public:
  explicit ScopedBoard(std::shared_ptr<SimulatedBoard> board) : previous_(InstallBoard(std::move(board))) {}
  ~ScopedBoard() { InstallBoard(std::move(previous_)); }
  ScopedBoard(const ScopedBoard&) = delete;
  ScopedBoard& operator=(const ScopedBoard&) = delete;

 private:
  std::shared_ptr<SimulatedBoard> previous_;
};

}  // namespace platform
