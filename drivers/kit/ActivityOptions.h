#pragma once
// The fields of the host's measurement options record that the drivers read.
#include <cstdint>
#include <optional>

namespace driverkit {

struct ActivityOptions {
  std::uint8_t method = 0;  // 1 time-based, 3 event-based
  double rateHz = 0;        // the rate value converted to points per second; 0: no rate
  bool trigger = false;     // the activity uses a trigger
};

// Nothing for a nil record or one too short to hold the rate value.
std::optional<ActivityOptions> ReadActivityOptions(const void* options, std::uint16_t size) noexcept;

// The rate value in its unit as points per second: per second, per minute, per hour (also every
// unit from 6 on), none for the manual units 3 and 4, per millisecond.
double RateInHertz(std::int32_t value, std::uint8_t unit) noexcept;

}  // namespace driverkit
