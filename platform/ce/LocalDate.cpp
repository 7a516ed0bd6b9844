#include "platform/ce/LocalDate.h"

#include <ctime>
#include <mutex>

namespace platform {

namespace {
std::mutex mutex;
std::optional<LocalDate> fixed;
}  // namespace

LocalDate Today() {
  {
    std::lock_guard lock(mutex);
    if (fixed) return *fixed;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return {1970, 1, 1};
  return {static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint8_t>(local.tm_mon + 1),
          static_cast<std::uint8_t>(local.tm_mday)};
}

void SetToday(std::optional<LocalDate> date) {
  std::lock_guard lock(mutex);
  fixed = date;
}

}  // namespace platform
