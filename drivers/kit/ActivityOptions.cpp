#include "drivers/kit/ActivityOptions.h"

#include <cstring>

#include "drivers/kit/DriverInterface.h"

namespace driverkit {

double RateInHertz(std::int32_t value, std::uint8_t unit) noexcept {
  const double v = value;
  switch (unit) {
    case 0: return v;
    case 1: return v / 60.0;
    case 3:
    case 4: return 0.0;
    case 5: return v * 1000.0;
    default: return v / 3600.0;
  }
}

std::optional<ActivityOptions> ReadActivityOptions(const void* options, std::uint16_t size) noexcept {
  if (!options || size < DRV_OPT_RATE + sizeof(std::int32_t)) return std::nullopt;
  const auto* bytes = static_cast<const std::uint8_t*>(options);
  std::int16_t trigger;
  std::int32_t rate;
  std::memcpy(&trigger, bytes + DRV_OPT_TRIGGER, sizeof trigger);
  std::memcpy(&rate, bytes + DRV_OPT_RATE, sizeof rate);
  ActivityOptions read;
  read.method = bytes[DRV_OPT_METHOD];
  read.rateHz = RateInHertz(rate, bytes[DRV_OPT_RATE_UNIT]);
  read.trigger = trigger != 0;
  return read;
}

}  // namespace driverkit
