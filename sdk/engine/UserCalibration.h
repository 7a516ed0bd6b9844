#pragma once
// A user calibration replaces the calibration a sensor carries (its calibration memory at 0x57
// or its controller's memory) by points the user takes against reference values, and can be
// deleted again. The points collect in the library's calibration scratch between the start and
// the apply. Each call answers the request's result and sets the last error when it fails.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

// 1 and *answer 1 or 0; 0 (and *answer 0) when the port cannot be user-calibrated.
std::int32_t HasUserCalibration(const QZDeviceContext& context, std::uint32_t port, std::uint32_t& answer);
// Starts on the port and gives the current reference values: 4 floats, 7 for kind 29. 1, or 0
// with 1538.
std::int32_t StartUserCalibration(QZDeviceContext& context, std::uint32_t port, float* references);
// Point 0..3 (0..1 on a fast port) of the calibration started on the port takes its raw
// reading for `reference`. 1, or 0 with 1537.
std::int32_t TakeUserCalibrationPoint(QZDeviceContext& context, std::uint32_t port, std::uint32_t point,
                                      float reference);
// Writes the points to the sensor and reads them back. 1, or 0 with 1538.
std::int32_t ApplyUserCalibration(QZDeviceContext& context, std::uint32_t port);
// 1 (also when there is nothing to delete), or 0 with 1538 when it cannot be deleted.
std::int32_t DeleteUserCalibration(QZDeviceContext& context, std::uint32_t port);

}  // namespace bexil
