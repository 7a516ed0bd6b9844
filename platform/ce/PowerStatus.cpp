#include "platform/ce/PowerStatus.h"

#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/FileSystem.h"
#include "platform/ce/LastError.h"
#include "platform/ce/SectionText.h"

namespace platform {

namespace {

constexpr const char* HardwareFile = "\\hardware.ini";
constexpr std::int64_t MaxHardwareFileBytes = 1 << 20;

class PowerSectionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Reader final : public SectionTextReader {
public:
  SYSTEM_POWER_STATUS_EX ReadSection(std::string_view text) {
    Read(text);
    SYSTEM_POWER_STATUS_EX s;
    s.ACLineStatus = line_;
    s.BatteryLifePercent = charge_;
    if (charge_ == BATTERY_PERCENTAGE_UNKNOWN) {
      s.BatteryFlag = BATTERY_FLAG_UNKNOWN;
    } else {
      s.BatteryFlag = charge_ > 66 ? BATTERY_FLAG_HIGH : charge_ < 5 ? BATTERY_FLAG_CRITICAL : charge_ < 33 ? BATTERY_FLAG_LOW : 0;
      if (charging_ && line_ == AC_LINE_ONLINE) s.BatteryFlag |= BATTERY_FLAG_CHARGING;
    }
    return s;
  }

private:
  [[noreturn]] void Fail(const std::string& message) override {
    throw PowerSectionError("hardware.ini, line " + std::to_string(Line()) + ": " + message);
  }

  void Section(const std::string& name) override { inPower_ = name == "power"; }

  void Key(const std::string& key, std::string_view value) override {
    if (!inPower_) return;
    const std::string v = LowerAscii(TrimBlanks(value));
    if (key == "source") {
      if (v == "mains") {
        line_ = AC_LINE_ONLINE;
      } else if (v == "battery") {
        line_ = AC_LINE_OFFLINE;
      } else if (v == "backup") {
        line_ = AC_LINE_BACKUP_POWER;
      } else if (v == "unknown") {
        line_ = AC_LINE_UNKNOWN;
      } else {
        Fail("unknown power source \"" + std::string(value) + "\"");
      }
    } else if (key == "charge") {
      if (v == "unknown") {
        charge_ = BATTERY_PERCENTAGE_UNKNOWN;
        return;
      }
      double percent = 0;
      if (!ParseSectionNumber(v, percent) || percent < 0 || percent > 100 || percent != static_cast<int>(percent))
        Fail("the charge is a whole per cent, 0 to 100, or unknown");
      charge_ = static_cast<std::uint8_t>(percent);
    } else if (key == "charging") {
      if (v != "0" && v != "1") Fail("charging is 0 or 1");
      charging_ = v == "1";
    } else {
      Fail("unknown key \"" + key + "\" in [Power]");
    }
  }

  bool inPower_ = false;
  std::uint8_t line_ = AC_LINE_ONLINE;
  std::uint8_t charge_ = 100;
  bool charging_ = false;
};

struct State {
  std::mutex mutex;
  bool loaded = false;
  std::optional<SYSTEM_POWER_STATUS_EX> status;
};

State& state() {
  static auto* s = new State;
  return *s;
}

std::optional<SYSTEM_POWER_STATUS_EX> LoadFromHardwareFile() {
  try {
    if (!FileExists(HardwareFile)) return SYSTEM_POWER_STATUS_EX{};
    if (GetFileSize(HardwareFile) > MaxHardwareFileBytes) throw PowerSectionError("hardware.ini: the file is too large");
    std::string text;
    if (!ReadWholeFile(HardwareFile, text)) throw PowerSectionError("hardware.ini: cannot be read");
    std::string error;
    auto status = ParsePowerSection(text, &error);
    if (!status) throw PowerSectionError(error);
    return status;
  } catch (const std::exception& e) {
    OutputDebugString(std::string("Power status: ") + e.what() + "\r\n");
    return std::nullopt;
  }
}

}  // namespace

std::optional<SYSTEM_POWER_STATUS_EX> ParsePowerSection(std::string_view hardwareFile, std::string* error) {
  try {
    return Reader().ReadSection(hardwareFile);
  } catch (const PowerSectionError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

bool GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, bool) {
  State& s = state();
  std::optional<SYSTEM_POWER_STATUS_EX> now;
  {
    std::lock_guard lock(s.mutex);
    if (!s.loaded) {
      s.status = LoadFromHardwareFile();
      s.loaded = true;
    }
    now = s.status;
  }
  if (!status || !now) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  *status = *now;
  return true;
}

void SetPowerStatus(const SYSTEM_POWER_STATUS_EX& status) {
  std::lock_guard lock(state().mutex);
  state().status = status;
  state().loaded = true;
}

void SetPowerStatusFailure() {
  std::lock_guard lock(state().mutex);
  state().status.reset();
  state().loaded = true;
}

void ReloadPowerStatus() {
  std::lock_guard lock(state().mutex);
  state().status.reset();
  state().loaded = false;
}

}  // namespace platform
