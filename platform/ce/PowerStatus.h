#pragma once
// The device's power status: where the power comes from and how full the battery is. Here it
// comes from the [Power] section of the device root's hardware file, read at the first request
// after a reload (mains and a full battery without a section), or from a test. The section:
//
//   [Power]
//   Source = battery      ; mains (the default), battery, backup or unknown
//   Charge = 80           ; 0 to 100 in per cent, or unknown
//   Charging = 1          ; 1 while the battery charges (only on mains), 0 (the default)
//
// A section that does not parse makes every request fail, with a debug-output line naming the
// line of the hardware file. Thread-safe.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

constexpr std::uint8_t AC_LINE_OFFLINE = 0;
constexpr std::uint8_t AC_LINE_ONLINE = 1;
constexpr std::uint8_t AC_LINE_BACKUP_POWER = 2;
constexpr std::uint8_t AC_LINE_UNKNOWN = 255;

constexpr std::uint8_t BATTERY_FLAG_HIGH = 1;
constexpr std::uint8_t BATTERY_FLAG_LOW = 2;
constexpr std::uint8_t BATTERY_FLAG_CRITICAL = 4;
constexpr std::uint8_t BATTERY_FLAG_CHARGING = 8;
constexpr std::uint8_t BATTERY_FLAG_NO_BATTERY = 128;
constexpr std::uint8_t BATTERY_FLAG_UNKNOWN = 255;
constexpr std::uint8_t BATTERY_PERCENTAGE_UNKNOWN = 255;
constexpr std::uint32_t BATTERY_LIFE_UNKNOWN = 0xFFFFFFFF;

struct SYSTEM_POWER_STATUS_EX {
  std::uint8_t ACLineStatus = AC_LINE_ONLINE;
  std::uint8_t BatteryFlag = BATTERY_FLAG_HIGH;
  std::uint8_t BatteryLifePercent = 100;
  std::uint8_t Reserved1 = 0;
  std::uint32_t BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  std::uint32_t BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  std::uint8_t Reserved2 = 0;
  std::uint8_t BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  std::uint8_t BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  std::uint8_t Reserved3 = 0;
  std::uint32_t BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  std::uint32_t BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
};

// False (last error ERROR_GEN_FAILURE) for a null record and while the status cannot be had.
// The status is always fresh here, whatever `update` says.
bool GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, bool update);

// The status from a whole hardware file's [Power] section; nothing when the section does not
// parse (the reason in `error`, naming the line).
std::optional<SYSTEM_POWER_STATUS_EX> ParsePowerSection(std::string_view hardwareFile, std::string* error = nullptr);

// Tests: the status from now on, or a failing request; ReloadPowerStatus goes back to the
// hardware file, read again at the next request.
void SetPowerStatus(const SYSTEM_POWER_STATUS_EX& status);
void SetPowerStatusFailure();
void ReloadPowerStatus();

}  // namespace platform
