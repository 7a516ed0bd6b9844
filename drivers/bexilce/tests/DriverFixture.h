#pragma once
// The built-in port driver's static core, loaded in a fresh device root on a virtual clock,
// with the notices, boxes, beeps and debug lines it gives recorded. ScriptedSdk stands in for
// the hardware access library where a test says what it answers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#define DRIVER_KIT_EXPORTS
#include "drivers/bexilce/Connection.h"
#include "drivers/bexilce/DriverState.h"
#include "drivers/kit/DriverInterface.h"
#include "drivers/kit/SdkCalls.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Beep.h"
#include "testing/ScratchFolder.h"

// A notice as the host's callback received it; the port letter for the warnings.
struct Notice {
  int code, kind;
  unsigned flags;
  std::string letter;
  bool operator==(const Notice&) const = default;
  friend void PrintTo(const Notice& n, std::ostream* os) {
    *os << "{" << n.code << ", " << n.kind << ", " << n.flags << ", \"" << n.letter << "\"}";
  }
};

// A box shown through the program's KestoDriverMessageBox (the test program exports one).
struct ShownBox {
  std::string caption, text;
  bool operator==(const ShownBox&) const = default;
  friend void PrintTo(const ShownBox& b, std::ostream* os) { *os << "{\"" << b.caption << "\", \"" << b.text << "\"}"; }
};
std::vector<ShownBox>& ShownBoxes();
// The notices the host's callback received since the test began.
std::vector<Notice>& Notices();

// One request as the library received it: a small value or the float or words it pointed to.
struct SentRequest {
  std::uint32_t port, code;
  std::uintptr_t value;
  std::uint32_t extra;
  bool operator==(const SentRequest&) const = default;
  friend void PrintTo(const SentRequest& r, std::ostream* os) {
    *os << "{" << r.port << ", 0x" << std::hex << r.code << std::dec << ", " << r.value << ", " << r.extra << "}";
  }
};

// The plugged sensor of a port, as recognition would describe it.
struct ScriptedSensor {
  std::u16string code;
  int subChannels = 1;
  std::array<int, 4> units{1, 1, 1, 1};
  std::array<std::uint32_t, 4> selected{};
  int calibrationPoints = 0;
  int minReadingUs = 0;
  // Changes the record after the rest is filled in.
  std::function<void(QZSensorInfo&)> tweak;
};

class ScriptedSdk : public driverkit::SdkCalls {
public:
  std::int32_t openAnswer = 1;
  std::vector<std::string> calls;
  // DetectSensor answers these in turn, then 0.
  std::vector<std::int32_t> detections;
  // What the next recognition describes, by port; none is an empty port.
  std::array<std::optional<ScriptedSensor>, 4> plugged;
  // A plugged port the library does not recognise: it writes only the status.
  std::array<bool, 4> unknown{};
  std::array<std::array<float, 4>, 4> readings{};
  std::array<bool, 4> readingFails{};
  std::vector<SentRequest> requests;
  std::function<std::int32_t(const SentRequest&, void* data)> answer;
  // One call of that name throws, after throwAfter calls of that name passed.
  std::string throwsIn;
  int throwAfter = 0;
  std::function<void()> onCall;
  // The plan's traffic, kept apart from what reaches the sensors: port kinds and high-rate.
  std::array<std::uint32_t, 4> portKind{};
  std::vector<SentRequest> planRequests;
  // The multi-rate check; unset: every port gets the period it asked for.
  std::function<std::int32_t(std::uint32_t mask, const std::int32_t* in, std::uint32_t* out)> multiRate;
  // Run starts as the library received them.
  struct Start {
    std::uint32_t mask, periodUs;
    std::int64_t durationMs;
    std::int32_t perPort;
    std::array<std::int32_t, 4> periods;
    bool triggered;
    std::uint32_t triggerPort, triggerSub;
    float level;
    std::int32_t direction;
    std::uint32_t preTriggerMs;
  };
  std::vector<Start> starts;
  std::int32_t startAnswer = 1;
  // A port's read: values and times (room for max), the answer.
  std::function<std::int32_t(int port, float* values, float* times, std::int32_t max)> read;
  std::int32_t keys = 0;
  std::vector<std::vector<std::uint32_t>> converted;

  // Replugs: the next detection reports the change.
  void Plug(int port, std::optional<ScriptedSensor> sensor) {
    plugged[static_cast<std::size_t>(port - 1)] = std::move(sensor);
    detections.push_back(1);
  }
  int Count(const std::string& name) const;

protected:
  std::int32_t Open(std::uint32_t, const char16_t*) override;
  std::int32_t Close() override;
  std::int32_t DetectSensor() override;
  std::int32_t RecognizeSensor(QZSensorInfo* info) override;
  std::int32_t Oneshot(std::uint32_t port, float* values, std::uint32_t count) override;
  std::int32_t Request(std::uint32_t port, std::uint32_t code, void* data, std::uint32_t extra) override;
  std::int32_t GetMultiSamplingFreq(std::uint32_t mask, const std::int32_t* periodsUs, const QZSensorInfo* info,
                                    std::uint32_t* out) override;
  std::int32_t MeasureStart(std::uint32_t mask, std::uint32_t periodUs, std::uint32_t durationMs, std::int32_t perPort,
                            std::int32_t* periodsUs, std::int32_t reserved) override;
  std::int32_t MeasureStartTriggered(std::uint32_t mask, std::int32_t periodUs, std::int32_t durationMs,
                                     std::uint32_t triggerPort, std::uint32_t triggerSub, float level,
                                     std::int32_t direction, std::uint32_t preTriggerMs) override;
  std::int32_t MeasureStop() override;
  std::int32_t MeasureRead(std::int32_t port, float* values, float* times, std::int32_t max) override;
  std::int32_t ConvertA2D(std::uint32_t port, const std::uint32_t* raw, float* values, std::int32_t count) override;
  std::int32_t GetKeyState() override;

private:
  void Called(const std::string& name);
};

class DriverTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "sensors\uids.ini" of the program folder; it is read at the next load.
  void WriteUids(const std::string& lines);
  // Unloads and loads the driver again (its settings state as at a fresh load).
  void Reload();
  // Loads, passes options of the method and initialises; recognises what is plugged.
  void Start(std::uint8_t method = bexilce::TimeBased);
  static std::vector<std::uint8_t> Options(std::uint8_t method, std::uint8_t unit = 0, std::int32_t rate = 10,
                                           std::int16_t trigger = 0);
  // DetectEx's answer and identifier ("(nil)" for none).
  std::pair<int, std::string> Detect(int channel);
  // The short string an entry wrote.
  static std::string Short(const std::uint8_t* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

  std::filesystem::path root_;
  platform::VirtualClock clock{1'000'000};
  platform::ScopedClock scopedClock{clock};
  ScriptedSdk sdk;
  driverkit::ScopedSdkCalls scopedSdk{sdk};
  platform::CapturedDebugOutput debug;
  platform::ScopedDebugSink scopedDebug{debug};
  std::vector<unsigned> beeps;
};
