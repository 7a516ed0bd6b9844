#pragma once
// The sensor settings of a channel (its unit, the three modes of the "K1EB" sensor, the event
// processing of the "K1EA" sensor) and the user calibration stored inside a sensor.
#include <cstdint>

namespace bexilce {

// SetInternalCalibration: index 0 asks for the sensor's default.
bool SetInternalCalibration(std::int16_t channel, std::int16_t index);
// Sends the "K1EB" sensor-mode word for an index 1..3; false for any other index or a refusal.
bool SendSensorMode(int port, std::int32_t index);

std::uint8_t NumUserCalibrationPoints(std::int32_t channel);
bool HasUserCalibration(std::int32_t channel);
// refs: room for 4 doubles, or null.
bool StartUserCalibration(std::int32_t channel, double* refs);
bool DoUserCalibration(std::int32_t channel, std::int32_t point, double value);
bool FinishUserCalibration(std::int32_t channel);
bool DeleteUserCalibration(std::int32_t channel);

}  // namespace bexilce
