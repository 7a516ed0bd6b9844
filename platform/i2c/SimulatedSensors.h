#pragma once
// The sensors the simulated board can carry, each known by its sensor code, with the chips that
// answer on its port's bus as the device's sensor description file ("sensor.xml") describes:
//
//   C10A  voltage: identity chip at 0x50 (register 0 holds 0x10); read on the analogue input
//   C77A  barometer chip at 0x77: identity 0x55 at 0xD0, coefficients at 0xAA-0xBF, conversions
//         started at 0xF4 and read from 0xF6-0xF8; the signal is the pressure in hPa at 15.0 C
//   Z20A  current: calibration memory at 0x57 (the code in bytes 0-3, 0x46 in byte 4, two line
//         segments from byte 128) and a 14-bit converter at 0x48; the signal is the raw count
//   K60A  force, K51A humidity, K3CA pH: sensor controllers at 0x71 (the pH sensor describes
//         itself from its memory); force and pH signals are raw counts, humidity the relative
//         humidity in % at 20.0 C
//   C42A  GPS receiver at 0x42: a one-byte read answers '$', a longer one the current board
//         second's group of NMEA sentences, zero-padded
//
// README.md in this folder gives the controllers' protocol.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i2c/BusChip.h"
#include "platform/i2c/Signal.h"

namespace platform {

struct SensorChip {
  std::uint32_t address;
  std::shared_ptr<BusChip> chip;
};

// The codes above, in that order.
const std::vector<std::string>& SimulatedSensorCodes();
bool IsSimulatedSensor(std::string_view code);

// The chips of the sensor with that code (none for an unknown code). They read what the sensor
// measures from `signal` at the time of each transfer; the signal must outlive them. The GPS
// receiver sends `nmea`'s groups, one each board second, over and over.
std::vector<SensorChip> MakeSensorChips(std::string_view code, const Signal& signal,
                                        const std::vector<std::string>& nmea = {});

// A receiver's NMEA text cut into the groups it sends each second: a group begins at each RMC
// sentence (what comes before the first belongs to the first group).
std::vector<std::string> NmeaGroups(std::string_view text);

}  // namespace platform
