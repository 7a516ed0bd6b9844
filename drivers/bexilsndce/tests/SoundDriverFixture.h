#pragma once
// The sound driver's static core, loaded in a fresh device root on a virtual clock, on a
// scripted hardware access library and the simulated sound input.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#define DRIVER_KIT_EXPORTS
#include "drivers/bexilsndce/SoundDriver.h"
#include "drivers/bexilsndce/tests/CaptureFixture.h"
#include "drivers/kit/DriverInterface.h"
#include "drivers/kit/SdkCalls.h"
#include "platform/ce/DevicePaths.h"
#include "testing/DeviceRoot.h"

// Records what the driver asks of the library; opens succeed unless told otherwise.
class ScriptedSdk final : public driverkit::SdkCalls {
public:
  struct SentRequest {
    std::uint32_t port, code;
    std::uintptr_t data;
    std::uint32_t extra;
    bool operator==(const SentRequest&) const = default;
  };
  std::int32_t openAnswer = 1;
  int opens = 0, closes = 0;
  std::u16string xmlPath;
  std::vector<SentRequest> requests;
  std::atomic<std::int32_t> keys{0};

protected:
  std::int32_t Open(std::uint32_t, const char16_t* path) override {
    ++opens;
    xmlPath = path;
    return openAnswer;
  }
  std::int32_t Close() override {
    ++closes;
    return 1;
  }
  std::int32_t Request(std::uint32_t port, std::uint32_t code, void* data, std::uint32_t extra) override {
    requests.push_back({port, code, reinterpret_cast<std::uintptr_t>(data), extra});
    return 1;
  }
  std::int32_t GetKeyState() override { return keys; }
};

class SoundDriverTest : public CaptureTest {
protected:
  void SetUp() override {
    std::filesystem::create_directories(root_.Host("AppFlash/KestoCE"));
    platform::SetProgramFolder(root_.Host("AppFlash/KestoCE"));
    bexilsndce::Driver().Load();
  }
  void TearDown() override {
    bexilsndce::Driver().Unload();
    // As at a fresh load of the library.
    bexilsndce::Driver() = bexilsndce::TSoundDriver();
  }

  // Initialises and checks that it worked.
  void Open() { ASSERT_EQ(Initialise(nullptr), DRV_OK); }

  // A run through the exports: every argument the host passes after the duration is unread.
  static void Start(double hz, std::int32_t ms) { StartMeasurement(hz, ms, 1, 0, 0, 0, 0, 0); }
  bool WaitForRunEnd() {
    return WaitUntil([] { return MeasuringIsRunning() == 0; });
  }
  static TTriggerChannel Channel(std::uint8_t kind = DRV_KIND_ANALOG_IN, std::int16_t channel = 1) {
    TTriggerChannel c{};
    c.Kind = kind;
    c.Channel = channel;
    return c;
  }
  static std::string Short(const std::uint8_t* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }

  harness::DeviceRoot root_{"sound"};
  ScriptedSdk sdk;
  driverkit::ScopedSdkCalls scopedSdk{sdk};
};
