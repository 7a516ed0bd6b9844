#pragma once
// The hardware file in the device root ("hardware.ini"): what the simulated board holds. The
// format is in README.md of this folder.
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/i2c/Signal.h"

namespace platform {

inline constexpr std::string_view HardwareFilePath = "\\hardware.ini";

// Board time in seconds; `to` is infinite for "from then on".
struct PlugInterval {
  double from = 0;
  double to = std::numeric_limits<double>::infinity();
};

struct KeyChange {
  double at = 0;
  std::uint32_t keys = 0;
};

struct PortConfig {
  std::vector<PlugInterval> plugged;  // empty: never plugged
  double repeat = 0;                  // seconds after which the plug schedule starts again; 0: never
  Signal signal;
  std::string sensor;  // the code of a simulated sensor (SimulatedSensors.h); empty: no chips
  // Further codes: the second plugged interval (of each repeat) carries the first of these, and
  // so on, starting again with `sensor` after the last.
  std::vector<std::string> laterSensors;
  std::vector<std::string> nmea;  // what a GPS receiver sends, one group a second (`Nmea` file)
};

struct BoardConfig {
  std::uint32_t version = 20130520;
  std::uint32_t settleMs = 200;
  std::uint32_t keys = 0;
  std::vector<KeyChange> keyChanges;  // in time order
  std::array<PortConfig, 4> ports;
};

class HardwareFileError : public std::runtime_error {
 public:
  HardwareFileError(int line, const std::string& message);
  int Line() const { return line_; }

 private:
  int line_;
};

// Throws HardwareFileError. CSV signals and NMEA texts name a device path, read when the file
// is parsed.
BoardConfig ParseHardwareFile(std::string_view text);

// The device root's hardware file; the default board (nothing plugged) when there is none.
// Throws HardwareFileError for a file that cannot be read or parsed.
BoardConfig LoadHardwareFile();

}  // namespace platform
