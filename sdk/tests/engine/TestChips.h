#pragma once
// Chips for recognition tests: a sensor controller whose memory the test writes, the identity
// word at bus address 0, a chip that only takes writes, and a wrapper that falls silent.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/i2c/BusChip.h"

// n, a, 'R' (n = 1, 2 or 4) make the next read return n memory bytes from a; a 4-byte request
// at 0x8C takes the next record of the coefficient stream instead; 'W', 'Z', 0xA5, a, n and n
// bytes write the memory. Other writes are taken. A read without a request answers
// `measurement`, least significant byte first.
class TestController final : public platform::BusChip {
 public:
  TestController() { std::fill(memory.begin() + 0x90, memory.end(), std::uint8_t{0xFF}); }

  bool Write(std::span<const std::uint8_t> bytes, double) override {
    if (bytes.size() == 3 && bytes[2] == 'R') {
      count_ = bytes[0];
      address_ = bytes[1];
    } else if (bytes.size() >= 5 && bytes[0] == 'W' && bytes[1] == 'Z' && bytes[2] == 0xA5) {
      for (std::size_t i = 0; i < bytes[4] && 5 + i < bytes.size(); ++i) memory[(bytes[3] + i) & 0xFF] = bytes[5 + i];
    }
    return true;
  }
  bool Read(std::span<std::uint8_t> out, double) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (count_ == 4 && address_ == 0x8C && !stream.empty()) {
      std::copy_n(stream.front().begin(), std::min<std::size_t>(4, out.size()), out.begin());
      stream.pop_front();
    } else if (count_ == 0) {
      for (std::size_t i = 0; i < out.size() && i < 2; ++i) out[i] = static_cast<std::uint8_t>(measurement >> (8 * i));
    } else {
      for (std::size_t i = 0; i < out.size() && i < count_; ++i) out[i] = memory[(address_ + i) & 0xFF];
    }
    count_ = 0;
    return true;
  }

  void Code(std::string_view code) {
    for (std::size_t i = 0; i < 8; ++i) memory[0x78 + i] = i < code.size() ? static_cast<std::uint8_t>(code[i]) : 0;
  }
  void Text(std::uint8_t at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) memory[at + i] = static_cast<std::uint8_t>(text[i]);
  }
  // Least significant byte first, as the controller keeps values.
  void Value(std::uint8_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      memory[static_cast<std::uint8_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void Float(std::uint8_t at, float value) { Value(at, std::bit_cast<std::uint32_t>(value), 4); }

  std::array<std::uint8_t, 256> memory{};
  std::deque<std::array<std::uint8_t, 4>> stream;
  std::uint16_t measurement = 0;

 private:
  std::size_t count_ = 0;
  std::uint8_t address_ = 0;
};

// Bus address 0 of a controller sensor: the identity word, high byte first.
class TestIdentity final : public platform::BusChip {
 public:
  explicit TestIdentity(std::uint16_t identity) : identity_(identity) {}
  bool Write(std::span<const std::uint8_t>, double) override { return true; }
  bool Read(std::span<std::uint8_t> out, double) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i == 0 ? identity_ >> 8 : i == 1 ? identity_ & 0xFF : 0;
    return true;
  }

 private:
  std::uint16_t identity_;
};

// Takes every write and acknowledges no read.
class WriteOnlyChip final : public platform::BusChip {
 public:
  bool Write(std::span<const std::uint8_t>, double) override { return true; }
  bool Read(std::span<std::uint8_t>, double) override { return false; }
};

// Answers as `inner` until a write that `silences` matches; from that write on it acknowledges
// nothing, while `armed`.
class SilencedChip final : public platform::BusChip {
 public:
  using Match = std::function<bool(std::span<const std::uint8_t>)>;
  SilencedChip(std::shared_ptr<platform::BusChip> inner, Match silences)
      : inner_(std::move(inner)), silences_(std::move(silences)) {}

  bool Write(std::span<const std::uint8_t> bytes, double seconds) override {
    if (armed && silences_(bytes)) silent_ = true;
    if (silent_ && armed) return false;
    return inner_->Write(bytes, seconds);
  }
  bool Read(std::span<std::uint8_t> out, double seconds) override {
    if (silent_ && armed) return false;
    return inner_->Read(out, seconds);
  }
  // Answers again from now on.
  void Disarm() {
    armed = false;
    silent_ = false;
  }

  bool armed = true;

 private:
  std::shared_ptr<platform::BusChip> inner_;
  Match silences_;
  bool silent_ = false;
};
