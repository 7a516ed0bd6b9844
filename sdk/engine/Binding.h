#pragma once
// Binding a sensor that the database describes to a port: its access record, its names and
// icon from its file entry, its calibration from the sensor itself, and the calibration kind
// (the conversion type of every raw reading of the port).
#include <cstdint>
#include <string_view>

#include "sdk/engine/BindResult.h"

namespace bexil {

class QZDeviceContext;
struct QZPortState;

// The port's sensor type (its family) is set before the binding starts. A failed memory read
// leaves the port without an access record.
BindResult BindSensor(QZDeviceContext& context, std::uint32_t port, std::string_view sensorId);

// The calibration kind the sensor's code decides, or `kind` when the code decides none.
std::int32_t SelectConversion(QZPortState& port, std::int32_t kind);

// The four reference factors of a "C39" light sensor (chip parameter words 0-3) become 1.0.
void ResetReferenceFactors(QZPortState& port);

}  // namespace bexil
