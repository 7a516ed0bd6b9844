/*
 * Gives driver tests a board built from a config, a clock they advance themselves, an open driver
 * handle and helpers that fill request blocks. MakeBoard swaps the board and reopens the handle;
 * Single and AdcRun build blocks around a PortBuffers, and Send or Io passes them to the driver,
 * which leaves its answer word in `returned`. Blocks carry plain device addresses without
 * ownership, so the buffers must live until the run is over.
 */
#pragma once
// A simulated board on a virtual clock, opened through the driver, with pool buffers for the
// blocks' reply areas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/i2c/BusDriver.h"
#include "platform/ce/Clock.h"
#include "platform/i2c/DeviceEvent.h"
#include "platform/i2c/DeviceMemory.h"
#include "platform/i2c/I2cProtocol.h"
#include "platform/i2c/SimulatedBoard.h"

// Owns one pool allocation. Copying is off because a copy's destructor would free the same address
// a second time.
struct PoolBuffer {
  explicit PoolBuffer(std::size_t bytes) : address(platform::DeviceMemory::Instance().Allocate(bytes)), size(bytes) {}
  ~PoolBuffer() { platform::DeviceMemory::Instance().Free(address); }
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;
  std::uint32_t* Words() const {
    return static_cast<std::uint32_t*>(platform::DeviceMemory::Instance().Map(address, size));
  }
  platform::DeviceAddress address;
  std::size_t size;
};

// The reply areas of one port: data and time buffers of `words` words and a 16-byte status.
struct PortBuffers {
  explicit PortBuffers(std::uint32_t words = 8) : words(words), data(words * 4u), time(words * 4u), status(16) {}
  std::uint32_t Status() const { return platform::LoadSharedWord(status.Words()); }
  std::uint32_t words;
  PoolBuffer data, time, status;
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeBoard({}); }

  // handle_ keeps its value here, so a test that calls this itself has the old handle closed once
  // more at its end, with the result ignored.
  void TearDown() override {
    if (handle_ > 0) platform::CloseDeviceHandle(handle_);
  }

  // The old handle goes first, since the driver grants one at a time. The old ScopedBoard is
  // destroyed before its successor is built; plain assignment would do that the other way round.
  void MakeBoard(platform::BoardConfig config) {
    if (handle_ > 0) platform::CloseDeviceHandle(handle_);
    handle_ = 0;
    installed_.reset();
    board = std::make_shared<platform::SimulatedBoard>(std::move(config), clock);
    installed_ = std::make_unique<platform::ScopedBoard>(board);
    handle_ = platform::CreateDeviceFile(platform::I2cDriverName, platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                                         platform::OPEN_EXISTING, 0);
    // A failed ASSERT leaves just this helper; the calling test carries on.
    ASSERT_GT(handle_, 0);
  }

  static platform::BoardConfig Plugged(int port, const platform::Signal& signal = {}) {
    platform::BoardConfig config;
    config.ports[static_cast<std::size_t>(port)].plugged.push_back({0});
    config.ports[static_cast<std::size_t>(port)].signal = signal;
    return config;
  }

  // Clears `returned` first, so that a test cannot mistake an earlier answer for this one.
  bool Io(std::uint32_t code, const void* in = nullptr, std::uint32_t inSize = 0, void* out = nullptr,
          std::uint32_t outSize = 0) {
    returned = 0;
    return platform::DeviceIoControl(handle_, code, in, inSize, out, outSize, &returned);
  }

  template <class Block>
  bool Send(std::uint32_t code, const Block& block) {
    return Io(code, &block, sizeof block);
  }

  // A single transaction on one port with its reply areas.
  platform::I2cRequestBlock Single(int port, std::uint8_t kind, std::uint32_t width, std::uint32_t address,
                                   std::vector<std::uint8_t> registers, const PortBuffers& buffers) {
    platform::I2cRequestBlock b{};
    const auto p = static_cast<std::size_t>(port);
    b.runKind = platform::RUN_SINGLE;
    b.sampleCount = 1;
    b.samplesPerSignal = 1;
    b.event = event.Handle();
    b.active[p] = 1;
    b.accessKind[p] = kind;
    b.width[p] = width;
    b.address[p] = address;
    b.itemCount[p] = static_cast<std::uint8_t>(registers.size());
    for (std::size_t i = 0; i < registers.size(); ++i) {
      b.reg[p][i] = registers[i];
      // Width 1 gives 0xFF and width 2 gives 0xFFFF; width 4 is taken apart because shifting a
      // 32-bit value by 32 is undefined.
      b.mask[p][i] = width >= 4 ? 0xFFFFFFFF : (1u << (8 * width)) - 1;
      b.setupKind[p][i] = platform::NO_SETUP_WRITE;
    }
    b.capacity[p] = buffers.words;
    b.dataBuffer[p] = buffers.data.address;
    b.timeBuffer[p] = buffers.time.address;
    b.statusBuffer[p] = buffers.status.address;
    return b;
  }

  // A periodic run of the port's analogue input.
  platform::I2cRequestBlock AdcRun(int port, std::uint32_t period, std::uint32_t samples, const PortBuffers& buffers) {
    platform::I2cRequestBlock b = Single(port, platform::READ_ADC_DATA, 2, 0, {0}, buffers);
    b.runKind = platform::RUN_PERIODIC;
    b.period = period;
    b.sampleCount = samples;
    // A period of 1000 gives 200 and one above 200000 is raised to 1; period must not be 0.
    b.samplesPerSignal = std::max<std::uint32_t>(200000 / period, 1);
    return b;
  }

  // Members are destroyed in reverse order, so the clock outlasts scopedClock and the fixture's
  // hold on the board.
  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  std::shared_ptr<platform::SimulatedBoard> board;
  platform::DeviceEvent event;
  std::uint32_t returned = 0;

 private:
  std::unique_ptr<platform::ScopedBoard> installed_;
  platform::DeviceHandle handle_ = 0;
};
