#pragma once
// A chip on a port's bus, as the board talks to it: whole write and read transactions at the
// chip's bus address. Chips belong to the sensor plugged into the port, so they answer only
// while it is plugged.
#include <array>
#include <cstdint>
#include <span>

namespace platform {

class BusChip {
 public:
  virtual ~BusChip() = default;
  // One write: the bytes after the address byte, in wire order. False: not acknowledged.
  virtual bool Write(std::span<const std::uint8_t> bytes, double seconds) = 0;
  // One read of out.size() bytes. False: not acknowledged (out is then ignored).
  virtual bool Read(std::span<std::uint8_t> out, double seconds) = 0;
};

// 256 byte registers behind a register pointer: a write's first byte sets the pointer and the
// bytes after it are stored from there; a read returns registers from the pointer. Both move
// the pointer on, wrapping at 256.
class RegisterChip : public BusChip {
 public:
  bool Write(std::span<const std::uint8_t> bytes, double seconds) override;
  bool Read(std::span<std::uint8_t> out, double seconds) override;

  std::uint8_t Get(std::uint8_t reg) const { return registers_[reg]; }
  void Set(std::uint8_t reg, std::uint8_t value) { registers_[reg] = value; }
  // Most significant byte at reg.
  void Set16(std::uint8_t reg, std::uint16_t value);
  std::uint8_t Pointer() const { return pointer_; }

 private:
  std::array<std::uint8_t, 256> registers_{};
  std::uint8_t pointer_ = 0;
};

}  // namespace platform
