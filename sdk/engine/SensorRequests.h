#pragma once
// The requests that change how a port's sensor measures: its unit, its zero, the barometer's
// reference pressure, the light sensor's reference factors and the integration times. Each
// answers the request's result and sets the last error when it fails.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

// Sub-channel s (1..n) takes unit u (1..8) of the sensor's unit list; 0 with 1281 otherwise.
std::int32_t SetSensorUnit(QZDeviceContext& context, std::uint32_t port, std::uint32_t s, std::uint32_t u);
// 1 when the sensor's code is one of the zeroable codes.
std::int32_t CanSetZero(const QZDeviceContext& context, std::uint32_t port);
// take 0: the zero is cleared; else sub-channel s's reading becomes its zero. 1; 1281 on failure.
std::int32_t SetZero(QZDeviceContext& context, std::uint32_t port, std::uint32_t s, std::uint32_t take);
// The reference pressure (hPa) itself, or (pressure null) the one that makes the current reading
// the given altitude (m, signed). 1; 1281 on failure.
std::int32_t SetAltitude(QZDeviceContext& context, std::uint32_t port, const void* pressure, std::uint32_t altitude);
// take: the current reading becomes the reference, else the factors return to 1. 1; 1282 on
// failure.
std::int32_t SetReference(QZDeviceContext& context, std::uint32_t port, bool take);

enum class IntegrationChip { C39, C18, C23 };
// 1; 1282 when the sensor has no such chip (or, for C39 and C23, the driver does not open).
std::int32_t SetIntegrationTime(QZDeviceContext& context, std::uint32_t port, IntegrationChip chip,
                                std::uint32_t setting);

}  // namespace bexil
