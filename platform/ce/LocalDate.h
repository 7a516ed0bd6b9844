#pragma once
// Today's date on the device's local calendar; tests set a fixed date.
#include <cstdint>
#include <optional>

namespace platform {

struct LocalDate {
  std::uint16_t Year = 0;
  std::uint8_t Month = 0;  // 1..12
  std::uint8_t Day = 0;    // 1..31
  bool operator==(const LocalDate&) const = default;
};

// The fixed date when one is set, otherwise the host's local date.
LocalDate Today();
// Fixes the date that Today answers; no date gives the host's back.
void SetToday(std::optional<LocalDate> date);

}  // namespace platform
