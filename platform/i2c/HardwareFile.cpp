#include "platform/i2c/HardwareFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/ce/DevicePaths.h"
#include "platform/ce/FileSystem.h"
#include "platform/ce/SectionText.h"
#include "platform/i2c/SimulatedSensors.h"

namespace platform {

namespace {

constexpr std::int64_t MaxCsvBytes = 64 << 20;
constexpr std::int64_t MaxFileBytes = 1 << 20;
constexpr std::int64_t MaxNmeaBytes = 1 << 20;

std::string Quote(std::string_view s) {
  std::string quoted;
  quoted.reserve(s.size() + 2);
  quoted += '"';
  quoted.append(s);
  quoted += '"';
  return quoted;
}

std::vector<std::string_view> SplitList(std::string_view s) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = s.find(',');
    std::string_view item = TrimBlanks(s.substr(0, comma));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return items;
}

class Parser final : public SectionTextReader {
 public:
  BoardConfig Parse(std::string_view text) {
    Read(text);
    std::sort(config_.keyChanges.begin(), config_.keyChanges.end(),
              [](const KeyChange& a, const KeyChange& b) { return a.at < b.at; });
    for (std::size_t p = 0; p < config_.ports.size(); ++p) {
      const Signal& s = config_.ports[p].signal;
      if (s.kind == SignalKind::Csv && s.points.empty())
        Fail("[Port" + std::to_string(p) + "] has a CSV signal without a File");
      const PortConfig& port = config_.ports[p];
      for (const PlugInterval& interval : port.plugged)
        if (port.repeat > 0 && interval.from >= port.repeat)
          Fail("[Port" + std::to_string(p) + "] has a plugged interval that starts after its repeat");
    }
    return std::move(config_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) override { throw HardwareFileError(Line(), message); }

  void Section(const std::string& name) override {
    // The sound input's section belongs to platform/wave and the power status's to platform/ce;
    // each reads its own.
    foreign_ = name == "sound" || name == "power";
    if (foreign_) {
      section_ = name;
      return;
    }
    if (name == "board") {
      section_ = name;
      port_ = -1;
      return;
    }
    if (name.size() == 5 && name.starts_with("port") && name[4] >= '0' && name[4] <= '3') {
      section_ = name;
      port_ = name[4] - '0';
      return;
    }
    Fail("unknown section [" + name + "]");
  }

  void Key(const std::string& key, std::string_view value) override {
    if (foreign_) return;
    if (port_ < 0) {
      BoardKey(key, value);
    } else {
      PortKey(config_.ports[static_cast<std::size_t>(port_)], key, value);
    }
  }

  void BoardKey(const std::string& key, std::string_view value) {
    if (key == "version") {
      config_.version = Unsigned(value);
    } else if (key == "settlems") {
      config_.settleMs = Unsigned(value);
    } else if (key == "keys") {
      config_.keys = Unsigned(value);
    } else if (key == "keychanges") {
      for (std::string_view item : SplitList(value)) {
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) Fail("a key change is \"seconds:bits\"");
        config_.keyChanges.push_back({Time(item.substr(0, colon)), Unsigned(item.substr(colon + 1))});
      }
    } else {
      Fail("unknown key " + Quote(key) + " in [Board]");
    }
  }

  void PortKey(PortConfig& port, const std::string& key, std::string_view value) {
    Signal& s = port.signal;
    if (key == "plugged") {
      port.plugged.clear();
      for (std::string_view item : SplitList(value)) port.plugged.push_back(Interval(item));
    } else if (key == "signal") {
      s.kind = Kind(value);
    } else if (key == "repeat") {
      port.repeat = Time(value);
      if (!(port.repeat > 0)) Fail("a repeat is longer than 0 seconds");
    } else if (key == "sensor") {
      port.sensor.clear();
      port.laterSensors.clear();
      for (std::string_view item : SplitList(value)) {
        const std::string_view code = TrimBlanks(item);
        if (!IsSimulatedSensor(code)) {
          std::string known;
          for (const std::string& c : SimulatedSensorCodes()) known += (known.empty() ? "" : ", ") + c;
          Fail("unknown sensor " + Quote(code) + " (known: " + known + ")");
        }
        if (port.sensor.empty()) {
          port.sensor = std::string(code);
        } else {
          port.laterSensors.emplace_back(code);
        }
      }
    } else if (key == "file") {
      s.points = Csv(value);
    } else if (key == "nmea") {
      port.nmea = NmeaGroups(ReadDeviceFile(value, MaxNmeaBytes));
    } else if (key == "seed") {
      s.seed = Unsigned(value);
    } else if (auto* field = SignalNumber(s, key)) {
      *field = Number(value);
    } else {
      Fail("unknown key " + Quote(key) + " in [" + section_ + "]");
    }
  }

  static double* SignalNumber(Signal& s, const std::string& key) {
    if (key == "value") return &s.value;
    if (key == "low") return &s.low;
    if (key == "high") return &s.high;
    if (key == "at") return &s.at;
    if (key == "start") return &s.start;
    if (key == "slope") return &s.slope;
    if (key == "offset") return &s.offset;
    if (key == "amplitude") return &s.amplitude;
    if (key == "frequency") return &s.frequency;
    if (key == "phase") return &s.phase;
    if (key == "duty") return &s.duty;
    if (key == "mean") return &s.mean;
    if (key == "deviation") return &s.deviation;
    return nullptr;
  }

  SignalKind Kind(std::string_view value) {
    const std::string v = LowerAscii(value);
    if (v == "constant") return SignalKind::Constant;
    if (v == "step") return SignalKind::Step;
    if (v == "ramp") return SignalKind::Ramp;
    if (v == "sine") return SignalKind::Sine;
    if (v == "square") return SignalKind::Square;
    if (v == "noise") return SignalKind::Noise;
    if (v == "csv") return SignalKind::Csv;
    Fail("unknown signal " + Quote(value));
  }

  PlugInterval Interval(std::string_view item) {
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) Fail("a plugged interval is \"from-to\" or \"from-\"");
    PlugInterval interval;
    interval.from = Time(item.substr(0, dash));
    const std::string_view to = TrimBlanks(item.substr(dash + 1));
    if (!to.empty()) interval.to = Time(to);
    if (interval.to < interval.from) Fail("a plugged interval ends before it starts");
    return interval;
  }

  double Number(std::string_view value) {
    double out = 0;
    if (!ParseSectionNumber(value, out)) Fail(Quote(TrimBlanks(value)) + " is not a number");
    return out;
  }

  double Time(std::string_view value) {
    const double t = Number(value);
    if (t < 0) Fail("a time cannot be negative");
    return t;
  }

  std::uint32_t Unsigned(std::string_view value) {
    value = TrimBlanks(value);
    int base = 10;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
      value.remove_prefix(2);
      base = 16;
    }
    std::uint32_t out = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out, base);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
      Fail(Quote(value) + " is not an unsigned 32-bit number");
    return out;
  }

  std::string ReadDeviceFile(std::string_view path, std::int64_t limit) {
    const std::string devicePath(path);
    try {
      const std::int64_t size = GetFileSize(devicePath);
      if (size < 0) Fail("cannot read " + Quote(devicePath));
      if (size > limit) Fail(Quote(devicePath) + " is too large");
      std::string text;
      if (!ReadWholeFile(devicePath, text, static_cast<std::size_t>(limit) + 1)) Fail("cannot read " + Quote(devicePath));
      if (static_cast<std::int64_t>(text.size()) > limit) Fail(Quote(devicePath) + " is too large");
      return text;
    } catch (const PathError& e) {
      Fail(e.what());
    }
  }

  std::vector<std::pair<double, double>> Csv(std::string_view path) {
    const std::string text = ReadDeviceFile(path, MaxCsvBytes);
    try {
      return ParseSignalCsv(text);
    } catch (const std::invalid_argument& e) {
      Fail(Quote(std::string(path)) + ", " + e.what());
    }
  }

  BoardConfig config_;
  std::string section_;
  int port_ = -1;
  bool foreign_ = false;
};

}  // namespace

HardwareFileError::HardwareFileError(int line, const std::string& message)
    : std::runtime_error(std::string(HardwareFilePath.substr(1)) + ", line " + std::to_string(line) + ": " + message),
      line_(line) {}

BoardConfig ParseHardwareFile(std::string_view text) { return Parser().Parse(text); }

BoardConfig LoadHardwareFile() {
  const std::string path(HardwareFilePath);
  if (!FileExists(path)) return BoardConfig{};
  if (GetFileSize(path) > MaxFileBytes) throw HardwareFileError(0, "the file is too large");
  std::string text;
  if (!ReadWholeFile(path, text, static_cast<std::size_t>(MaxFileBytes) + 1)) throw HardwareFileError(0, "cannot be read");
  if (static_cast<std::int64_t>(text.size()) > MaxFileBytes) throw HardwareFileError(0, "the file is too large");
  return ParseHardwareFile(text);
}

}  // namespace platform
