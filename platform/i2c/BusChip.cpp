#include "platform/i2c/BusChip.h"

namespace platform {

bool RegisterChip::Write(std::span<const std::uint8_t> bytes, double) {
  if (bytes.empty()) return true;
  pointer_ = bytes[0];
  for (std::size_t i = 1; i < bytes.size(); ++i) registers_[pointer_++] = bytes[i];
  return true;
}

bool RegisterChip::Read(std::span<std::uint8_t> out, double) {
  for (std::uint8_t& b : out) b = registers_[pointer_++];
  return true;
}

void RegisterChip::Set16(std::uint8_t reg, std::uint16_t value) {
  registers_[reg] = static_cast<std::uint8_t>(value >> 8);
  registers_[static_cast<std::uint8_t>(reg + 1)] = static_cast<std::uint8_t>(value);
}

}  // namespace platform
