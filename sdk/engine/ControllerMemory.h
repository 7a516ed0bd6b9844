#pragma once
// The sensor controllers that answer at bus address 0x71: their memory with the calibration
// groups and, for sensors without a description of their own, the whole description; and the
// wake and sleep commands that surround every single reading.
#include <cstdint>
#include <optional>
#include <string_view>

#include "sdk/engine/BindResult.h"

namespace bexil {

class QZDeviceContext;

constexpr std::uint32_t ControllerAddress = 0x71;

// The calibration kind of a conversion code (memory byte 0x13).
std::int32_t ControllerConversionKind(std::uint8_t code, bool describedByFile);

// A sensor of the controller families bound through the database: its own access record
// (already the port's) takes the controller's address, the port its identity, calibration
// groups, conversion kind and the per-code cases.
BindResult ReadDescribedSensor(QZDeviceContext& context, std::uint32_t port, std::string_view sensorId);
// A sensor the database does not describe: the port's spare access record, its names, code and
// calibration all come from the controller's memory.
BindResult DescribeFromMemory(QZDeviceContext& context, std::uint32_t port, std::string_view sensorId);

// Wake (before a single reading) and sleep (after it) of every present port whose sensor
// answers at the controller address. Their transactions report nothing.
void WakeCommandSensors(QZDeviceContext& context);
void SleepCommandSensors(QZDeviceContext& context);
// The same around a request: the wake only when they are not awake for single readings already
// (the ports-prepared flag), which it then sets; the sleep clears it.
void PrepareCommandSensors(QZDeviceContext& context);
void ReleaseCommandSensors(QZDeviceContext& context);

// One value of `length` (1, 2 or 4) bytes of the controller memory, least significant first:
// the write command 'W', 'Z', 0xA5, address, length and the bytes, and the read of it through
// the request n, a, 'R'. False (nullopt) when a transaction failed.
bool WriteControllerValue(QZDeviceContext& context, std::uint32_t port, std::uint32_t address, std::uint32_t value,
                          std::uint32_t length);
std::optional<std::uint32_t> ReadControllerValue(QZDeviceContext& context, std::uint32_t port,
                                                 std::uint32_t address, std::uint32_t length);

}  // namespace bexil
