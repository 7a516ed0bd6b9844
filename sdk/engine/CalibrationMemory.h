#pragma once
// The calibration memory that sensors of the EEPROM families carry at bus address 0x57.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

constexpr std::uint32_t CalibrationMemoryAddress = 0x57;
constexpr std::uint32_t CalibrationPageBytes = 8;

// Reads the 8-byte page at `address` on the set-up block and copies its first `count` (at most
// 8) bytes to `out`; false (and `out` untouched) when the read failed.
bool ReadCalibrationMemory(QZDeviceContext& context, std::uint32_t port, std::uint32_t address, std::uint8_t* out,
                           std::uint32_t count);

// Writes the 8-byte page at `address` (the address byte, then the page, in one write) and waits
// for it; false when the write was not taken or not acknowledged.
bool WriteCalibrationPage(QZDeviceContext& context, std::uint32_t port, std::uint32_t address,
                          const std::uint8_t (&page)[CalibrationPageBytes]);

}  // namespace bexil
