#pragma once
// Recognition on a simulated board: the bundled hardware file or sensors plugged by code, the
// library opened on the sample sensor file, and the caller's four records.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/i2c/HardwareFile.h"
#include "platform/i2c/SimulatedSensors.h"
#include "sdk/database/WideText.h"
#include "sdk/tests/SdkFixture.h"
#include "sdk/tests/engine/TestChips.h"

class RecognitionTest : public SdkTest {
 protected:
  // The device image's hardware file.
  static platform::BoardConfig BundledBoard() {
    std::ifstream in(std::filesystem::path(KESTO_SOURCE_DIR) / "device" / "hardware.ini", std::ios::binary);
    return platform::ParseHardwareFile(std::string(std::istreambuf_iterator<char>(in), {}));
  }

  // A board with the simulated sensor `code` on `port` (and nothing elsewhere), opened.
  void PlugOnly(int port, const std::string& code) {
    platform::BoardConfig config;
    config.ports[static_cast<std::size_t>(port)].plugged = {{0}};
    config.ports[static_cast<std::size_t>(port)].sensor = code;
    Start(config);
  }

  void Start(const platform::BoardConfig& config) {
    QZClose();
    MakeBoard(config);
    ASSERT_EQ(QZOpen(0, Xml), 1) << QZGetLastError();
  }

  // Waits out the settle time, then detects and recognises until detection answers 0; the
  // number of recognitions it took.
  int Settle() {
    clock.Advance(250);
    int passes = 0;
    for (int i = 0; i < 10 && QZDetectSensor() == 1; ++i) {
      QZRecognizeSensor(info);
      ++passes;
    }
    EXPECT_EQ(QZDetectSensor(), 0) << "settled";
    return passes;
  }

  // Unplugs the port and has that seen, then plugs in `chips` in place of what was there.
  void Swap(int port, std::vector<platform::SensorChip> chips) {
    board->SetPlugged(port, false);
    EXPECT_EQ(QZDetectSensor(), 1);
    QZRecognizeSensor(info);
    EXPECT_EQ(info[port].status, 1);
    for (std::uint32_t address = 0; address < 128; ++address) board->AttachChip(port, address, nullptr);
    for (const auto& chip : chips) board->AttachChip(port, chip.address, chip.chip);
    board->SetPlugged(port, true);
  }

  // A controller that is not in the database on the port, with its identity chip.
  std::shared_ptr<TestController> PlugController(int port, std::string_view code) {
    auto controller = std::make_shared<TestController>();
    controller->Code(code);
    platform::BoardConfig config;
    config.ports[static_cast<std::size_t>(port)].plugged = {{0}};
    Start(config);
    board->AttachChip(port, 0x71, controller);
    board->AttachChip(port, 0x00, std::make_shared<TestIdentity>(0x0123));
    return controller;
  }

  template <std::size_t N>
  static std::string Text(const char16_t (&field)[N]) {
    return bexil::Utf8FromUtf16(bexil::FieldText(field));
  }

  bexil::QZPortState& Port(int p) { return Context().ports[p]; }

  QZSensorInfo info[4]{};
};
