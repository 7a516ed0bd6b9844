#include "platform/i2c/SimulatedSensors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>

namespace platform {

namespace {

std::int64_t Rounded(double v, std::int64_t low, std::int64_t high) {
  if (!(v == v)) return low;
  return std::clamp<std::int64_t>(std::llround(std::clamp(v, static_cast<double>(low), static_cast<double>(high))),
                                  low, high);
}

void PutFloat(std::array<std::uint8_t, 256>& memory, std::size_t at, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) memory[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void PutWord16(std::array<std::uint8_t, 256>& memory, std::size_t at, std::uint16_t value) {
  memory[at] = static_cast<std::uint8_t>(value);
  memory[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A text field padded with 0xFF, as an unwritten memory is.
void PutText(std::array<std::uint8_t, 256>& memory, std::size_t at, std::size_t width, std::string_view text) {
  for (std::size_t i = 0; i < width; ++i)
    memory[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{0xFF};
}

// --- barometer -----------------------------------------------------------------------------

struct BarometerCoefficients {
  std::int64_t ac1 = 408, ac2 = -72, ac3 = -14383, ac4 = 32741, ac5 = 32757, ac6 = 23153;
  std::int64_t b1 = 6190, b2 = 4, mb = -32768, mc = -8711, md = 2868;
};
constexpr BarometerCoefficients Coefficients;
// 15.0 C with the coefficient set above.
constexpr std::uint32_t RawTemperature = 27898;

// The chip's own compensation; divisions by powers of two truncate toward zero.
std::int64_t B6(std::int64_t ut) {
  const BarometerCoefficients& c = Coefficients;
  const std::int64_t x1 = (ut - c.ac6) * c.ac5 / 32768;
  return x1 + c.mc * 2048 / (x1 + c.md) - 4000;
}

std::int64_t B3(std::int64_t b6, int oss) {
  const BarometerCoefficients& c = Coefficients;
  return (((c.ac1 * 4 + c.b2 * (b6 * b6 / 4096) / 2048 + c.ac2 * b6 / 2048) << oss) + 2) / 4;
}

std::int64_t CompensatedPressure(std::int64_t ut, std::int64_t up, int oss) {
  const BarometerCoefficients& c = Coefficients;
  const std::int64_t b6 = B6(ut);
  const std::int64_t x3 = (c.ac3 * b6 / 8192 + c.b1 * (b6 * b6 / 4096) / 65536 + 2) / 4;
  const auto b4 = static_cast<std::uint32_t>(c.ac4 * static_cast<std::uint32_t>(x3 + 32768) / 32768);
  const auto b7 = static_cast<std::uint32_t>(up - B3(b6, oss)) * static_cast<std::uint32_t>(50000 >> oss);
  std::int64_t p = b7 < 0x80000000u ? (std::int64_t{b7} * 2) / b4 : (b7 / b4) * 2;
  const std::int64_t x1 = (p / 256) * (p / 256) * 3038 / 65536;
  const std::int64_t x2 = -7357 * p / 65536;
  return p + (x1 + x2 + 3791) / 16;
}

// The lowest raw pressure whose compensated pressure reaches the one asked for.
std::uint32_t RawPressure(double pascal, int oss) {
  std::int64_t low = std::max<std::int64_t>(B3(B6(RawTemperature), oss), 0);
  std::int64_t high = (std::int64_t{1} << (16 + oss)) - 1;
  const std::int64_t target = Rounded(pascal, 0, 1 << 30);
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    if (CompensatedPressure(RawTemperature, mid, oss) < target) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return static_cast<std::uint32_t>(low);
}

class BarometerChip final : public RegisterChip {
 public:
  explicit BarometerChip(const Signal& pressure) : pressure_(pressure) {
    const BarometerCoefficients& c = Coefficients;
    const std::int64_t words[11] = {c.ac1, c.ac2, c.ac3, c.ac4, c.ac5, c.ac6, c.b1, c.b2, c.mb, c.mc, c.md};
    for (int i = 0; i < 11; ++i)
      Set16(static_cast<std::uint8_t>(0xAA + 2 * i), static_cast<std::uint16_t>(static_cast<std::uint64_t>(words[i])));
    Set(0xD0, 0x55);
  }

  bool Write(std::span<const std::uint8_t> bytes, double seconds) override {
    RegisterChip::Write(bytes, seconds);
    if (bytes.size() >= 2 && bytes[0] == 0xF4) {
      const std::uint8_t command = bytes[1];
      if (command == 0x2E) {
        Set16(0xF6, static_cast<std::uint16_t>(RawTemperature));
        Set(0xF8, 0);
      } else if ((command & 0x3F) == 0x34) {
        const int oss = command >> 6;
        const std::uint32_t raw = RawPressure(pressure_.Value(seconds) * 100.0, oss) << (8 - oss);
        Set(0xF6, static_cast<std::uint8_t>(raw >> 16));
        Set(0xF7, static_cast<std::uint8_t>(raw >> 8));
        Set(0xF8, static_cast<std::uint8_t>(raw));
      }
    }
    return true;
  }

 private:
  const Signal& pressure_;
};

// --- converter and memories ------------------------------------------------------------------

// Answers every read with the signal as a 14-bit count, most significant byte first.
class ConverterChip final : public BusChip {
 public:
  explicit ConverterChip(const Signal& signal) : signal_(signal) {}
  bool Write(std::span<const std::uint8_t>, double) override { return true; }
  bool Read(std::span<std::uint8_t> out, double seconds) override {
    const auto value = static_cast<std::uint16_t>(Rounded(signal_.Value(seconds), 0, 0x3FFF));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i == 0 ? value >> 8 : i == 1 ? value & 0xFF : 0;
    return true;
  }

 private:
  const Signal& signal_;
};

std::shared_ptr<RegisterChip> CurrentCalibrationMemory() {
  auto chip = std::make_shared<RegisterChip>();
  const char code[] = "Z20A";
  for (int i = 0; i < 4; ++i) chip->Set(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(code[i]));
  chip->Set(4, 0x46);  // high-rate capable
  // Factory half: two segments meeting at the middle of the raw range, for the normal and the
  // high-rate reading alike: (gain, offset) at or above the breakpoint, then below it.
  std::array<std::uint8_t, 256> m{};
  m[128] = 5;
  PutWord16(m, 132, 8192);
  PutWord16(m, 134, 8192);
  const float pairs[8] = {1.0f / 8191.0f, -8192.0f / 8191.0f, 1.0f / 8192.0f, -1.0f,
                          1.0f / 8191.0f, -8192.0f / 8191.0f, 1.0f / 8192.0f, -1.0f};
  for (int i = 0; i < 8; ++i) PutFloat(m, 136 + 4 * static_cast<std::size_t>(i), pairs[i]);
  for (int b = 128; b < 256; ++b) chip->Set(static_cast<std::uint8_t>(b), m[static_cast<std::size_t>(b)]);
  return chip;
}

// --- sensor controllers ----------------------------------------------------------------------

// The controller at 0x71: bytes n, a, 'R' (n = 1, 2 or 4) make the next read return n memory
// bytes from a; 'W', 'Z', 0xA5, a, n and n bytes write the memory; every other write (wake,
// sleep, mode commands) is taken without effect. A read with no memory request pending returns
// the measurement.
class ControllerChip final : public BusChip {
 public:
  using Measure = std::function<void(double seconds, std::span<std::uint8_t> out)>;
  ControllerChip(const std::array<std::uint8_t, 256>& memory, Measure measure)
      : memory_(memory), measure_(std::move(measure)) {}

  bool Write(std::span<const std::uint8_t> bytes, double) override {
    if (bytes.size() == 3 && bytes[2] == 'R' && (bytes[0] == 1 || bytes[0] == 2 || bytes[0] == 4)) {
      pendingCount_ = bytes[0];
      pendingAddress_ = bytes[1];
    } else if (bytes.size() >= 5 && bytes[0] == 'W' && bytes[1] == 'Z' && bytes[2] == 0xA5) {
      const std::size_t count = std::min<std::size_t>(bytes[4], bytes.size() - 5);
      for (std::size_t i = 0; i < count; ++i) memory_[(bytes[3] + i) & 0xFF] = bytes[5 + i];
    }
    return true;
  }

  bool Read(std::span<std::uint8_t> out, double seconds) override {
    if (pendingCount_ == 0) {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      measure_(seconds, out);
      return true;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = i < pendingCount_ ? memory_[(pendingAddress_ + i) & 0xFF] : std::uint8_t{0};
    pendingCount_ = 0;
    return true;
  }

 private:
  std::array<std::uint8_t, 256> memory_;
  Measure measure_;
  std::size_t pendingCount_ = 0;
  std::uint8_t pendingAddress_ = 0;
};

// Bus address 0 of a controller sensor: its identity word on a read (high byte first); the wake
// write is taken whatever its pattern.
class IdentityChip final : public BusChip {
 public:
  explicit IdentityChip(std::uint16_t identity) : identity_(identity) {}
  bool Write(std::span<const std::uint8_t>, double) override { return true; }
  bool Read(std::span<std::uint8_t> out, double) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i == 0 ? identity_ >> 8 : i == 1 ? identity_ & 0xFF : 0;
    return true;
  }

 private:
  std::uint16_t identity_;
};

struct ControllerSensor {
  std::uint16_t identity;
  std::string_view code;
  std::string_view fullName;
  std::string_view shortName;
  std::uint8_t conversion;                   // memory byte 0x13
  std::array<float, 2> references;           // group A
  std::array<std::uint16_t, 2> raws;         // group B
};

std::array<std::uint8_t, 256> ControllerMemory(const ControllerSensor& s) {
  std::array<std::uint8_t, 256> m{};
  m[0x13] = s.conversion;
  for (std::size_t i = 0; i < 2; ++i) {
    PutFloat(m, 0x14 + 4 * i, s.references[i]);
    PutWord16(m, 0x30 + 2 * i, s.raws[i]);
  }
  for (std::size_t i = 0; i < 8; ++i) m[0x78 + i] = i < s.code.size() ? static_cast<std::uint8_t>(s.code[i]) : 0;
  PutText(m, 0x90, 24, s.fullName);
  PutText(m, 0xB0, 16, s.shortName);
  return m;
}

void PutMeasure16(std::span<std::uint8_t> out, std::uint16_t value) {
  // Least significant byte first.
  if (!out.empty()) out[0] = static_cast<std::uint8_t>(value);
  if (out.size() > 1) out[1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<SensorChip> Controller(const ControllerSensor& sensor, const std::array<std::uint8_t, 256>& memory,
                                   ControllerChip::Measure measure) {
  return {{0x71, std::make_shared<ControllerChip>(memory, std::move(measure))},
          {0x00, std::make_shared<IdentityChip>(sensor.identity)}};
}

// --- GPS receiver ----------------------------------------------------------------------------

// A read of one byte is the start of a sentence; a burst is the second's group, zero-padded.
class GpsChip final : public BusChip {
 public:
  explicit GpsChip(std::vector<std::string> groups) : groups_(std::move(groups)) {}
  bool Write(std::span<const std::uint8_t>, double) override { return true; }
  bool Read(std::span<std::uint8_t> out, double seconds) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (out.size() == 1) {
      out[0] = '$';
    } else if (!groups_.empty()) {
      const auto second = static_cast<std::uint64_t>(std::max(seconds, 0.0));
      const std::string& group = groups_[second % groups_.size()];
      std::copy_n(group.begin(), std::min(group.size(), out.size()), out.begin());
    }
    return true;
  }

 private:
  std::vector<std::string> groups_;
};

}  // namespace

std::vector<std::string> NmeaGroups(std::string_view text) {
  constexpr std::string_view Rmc = "$GPRMC";
  constexpr std::string_view Blank = "\r\n \t";
  std::vector<std::string> groups;
  std::size_t start = 0;
  // The first RMC opens the first group together with whatever comes before it.
  if (const std::size_t first = text.find(Rmc); first != std::string_view::npos) {
    for (std::size_t at = text.find(Rmc, first + 1); at != std::string_view::npos; at = text.find(Rmc, at + 1)) {
      groups.emplace_back(text.substr(start, at - start));
      start = at;
    }
  }
  if (text.find_first_not_of(Blank, start) != std::string_view::npos) groups.emplace_back(text.substr(start));
  return groups;
}

const std::vector<std::string>& SimulatedSensorCodes() {
  static const std::vector<std::string> codes = {"C10A", "C77A", "Z20A", "K60A", "K51A", "K3CA", "C42A", "K1EA"};
  return codes;
}

bool IsSimulatedSensor(std::string_view code) {
  const auto& codes = SimulatedSensorCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<SensorChip> MakeSensorChips(std::string_view code, const Signal& signal,
                                        const std::vector<std::string>& nmea) {
  const Signal* s = &signal;
  if (code == "C42A") return {{0x42, std::make_shared<GpsChip>(nmea)}};
  if (code == "C10A") {
    auto identity = std::make_shared<RegisterChip>();
    identity->Set(0, 0x10);
    return {{0x50, identity}};
  }
  if (code == "C77A") return {{0x77, std::make_shared<BarometerChip>(signal)}};
  if (code == "Z20A") return {{0x57, CurrentCalibrationMemory()}, {0x48, std::make_shared<ConverterChip>(signal)}};
  if (code == "K60A") {
    // Two points: -10000 is -50 N, 10000 is 50 N.
    const ControllerSensor force{0x0160, "K60A", "Force sensor", "Force", 0x02, {-50.0f, 50.0f}, {0xD8F0, 0x2710}};
    return Controller(force, ControllerMemory(force), [s](double t, std::span<std::uint8_t> out) {
      PutMeasure16(out, static_cast<std::uint16_t>(Rounded(s->Value(t), -32768, 32767)));
    });
  }
  if (code == "K51A") {
    const ControllerSensor humidity{0x0151, "K51A", "Humidity sensor", "Humidity", 0x00, {0, 0}, {0, 0}};
    return Controller(humidity, ControllerMemory(humidity), [s](double t, std::span<std::uint8_t> out) {
      // Humidity and temperature in tenths, each high byte first: humidity above temperature.
      const auto rh = static_cast<std::uint16_t>(Rounded(s->Value(t) * 10.0, 0, 1000));
      const std::uint16_t temperature = 200;
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rh >> 8), static_cast<std::uint8_t>(rh),
                                     static_cast<std::uint8_t>(temperature >> 8),
                                     static_cast<std::uint8_t>(temperature)};
      std::copy_n(bytes, std::min<std::size_t>(out.size(), 4), out.begin());
    });
  }
  if (code == "K1EA") {
    // A light gate described by its own memory, read on the analogue input: a square signal of
    // 0 (the beam broken) and 4095 (free); the controller answers the same count.
    const ControllerSensor gate{0x011E, "K1EA", "Light gate", "Gate", 0x02, {0.0f, 4095.0f}, {0, 4095}};
    std::array<std::uint8_t, 256> memory = ControllerMemory(gate);
    PutFloat(memory, 0x02, 4095.0f);
    PutFloat(memory, 0x06, 0.0f);
    memory[0x0A] = 0;
    memory[0x0B] = 1;
    return Controller(gate, memory, [s](double t, std::span<std::uint8_t> out) {
      PutMeasure16(out, static_cast<std::uint16_t>(Rounded(s->Value(t), 0, 4095)));
    });
  }
  if (code == "K3CA") {
    // Described by its own memory only: unit code 9 (pH), 0 to 14, two digits, unsigned data,
    // and a two-point calibration at pH 4 and pH 10.
    const ControllerSensor ph{0x013C, "K3CA", "pH sensor", "pH", 0x02, {4.0f, 10.0f}, {20000, 45000}};
    std::array<std::uint8_t, 256> memory = ControllerMemory(ph);
    memory[0x01] = 9;
    PutFloat(memory, 0x02, 14.0f);
    PutFloat(memory, 0x06, 0.0f);
    memory[0x0A] = 2;
    memory[0x0B] = 1;
    return Controller(ph, memory, [s](double t, std::span<std::uint8_t> out) {
      PutMeasure16(out, static_cast<std::uint16_t>(Rounded(s->Value(t), 0, 65535)));
    });
  }
  return {};
}

}  // namespace platform
