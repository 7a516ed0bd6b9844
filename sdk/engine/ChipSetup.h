#pragma once
// The fixed bus sequences that configure a sensor's chip, one per bus address, and the
// dispatcher that picks one by the address in the port's address field of the block. Every
// step is a single transaction on the given block, waited for up to a second; writes go on
// whether or not their completion came.
#include <cstdint>

#include "platform/i2c/DeviceEvent.h"
#include "platform/i2c/I2cProtocol.h"

namespace bexil {

// The barometer's factory coefficients (registers 0xAA-0xBF); zero for every other chip.
struct BarometerCoefficients {
  std::int32_t c[11];
};

enum class ChipSetup {
  NotRun,      // no sequence for the address, or the driver is not open
  Done,        // the sequence ran
  ReadFailed,  // a coefficient read delivered fewer items than asked: the record is not valid
};

// setting: the selected unit of the port's current sub-channel; mode: the port's sensor mode.
ChipSetup SetupSensorChip(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                          std::uint32_t setting, std::uint32_t mode, BarometerCoefficients& coefficients);

// The members. `code` and `value` come from the dispatcher (0 and 1) or from a request.
ChipSetup SetupChip18(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::int32_t code);
ChipSetup SetupChip23(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::uint32_t setting, std::uint32_t modeChoice);
ChipSetup SetupChip28(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port);
ChipSetup SetupChip38(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::uint32_t setting);
ChipSetup SetupChip39(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::uint32_t value);
ChipSetup SetupChip42(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port);
ChipSetup SetupChip4D(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::int32_t code);
// Starts the event-time state afresh even when the driver is not open.
ChipSetup SetupChip70(platform::DeviceEvent& event, platform::I2cRequestBlock& block, std::uint32_t port,
                      std::uint32_t mode);
// Always reads at bus address 0x77, whatever the block's address field holds.
ChipSetup ReadBarometerCoefficients(platform::DeviceEvent& event, platform::I2cRequestBlock& block,
                                    std::uint32_t port, BarometerCoefficients& coefficients);

}  // namespace bexil
