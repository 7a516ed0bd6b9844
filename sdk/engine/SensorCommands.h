#pragma once
// The commands some sensors need before every run and every single reading: the event-time
// sensor's mode and the motion sensor's rate.
#include <cstdint>

namespace bexil {

class QZDeviceContext;

// For a run the motion sensor's rate follows each port's period in the context; a single
// reading sends it only once.
void PreRunSensorCommands(QZDeviceContext& context, bool singleReading);

}  // namespace bexil
