#pragma once
// What the conversions keep between calls, process-wide like the rest of the library's state.
// Everything starts at 0 when the library is loaded. (The event times of the sensor on bus
// address 0x70 are the library state's own, since its chip set-up restarts them.)
#include <cstdint>

namespace bexil {

// Analogue gate events: the level state (0 low, 1 high) and the event counter of a port.
struct GateState {
  std::uint32_t level = 0;
  std::uint32_t counter = 0;
};

// Event times of a port: the last raw word and the event counter.
struct EventTimesState {
  std::uint32_t lastRaw = 0;
  std::uint32_t counter = 0;
};

// The GPS conversion's track: the last altitude and the last fixes it accepted.
struct GpsTrack {
  std::int32_t lastAltitude = 0;
  std::int32_t altitudeChange = 0;
  double previousLatitude = 0;
  double previousLongitude = 0;
  double lastValidLatitude = 0;
  double lastValidLongitude = 0;
  std::int32_t lastValidAltitude = 0;
};

// What one GPS message read hands to the next: speed, altitude and position of the last one.
struct GpsMemory {
  float previousSpeed = 0;
  std::int32_t previousAltitude = 0;
  std::int32_t altitudeChange = 0;
  double previousLatitude = 0;
  double previousLongitude = 0;
};

struct ConversionState {
  GateState gate[4];
  EventTimesState eventTimes[4];
  GpsTrack track;
  GpsMemory gps;
};

ConversionState& Conversions();
// Everything as at load (tests).
void ResetConversionState();

// A mode command to the event-time sensor of a port: no last raw word (-10), counter 0.
void ResetEventTimes(int port);
// The start of a streaming run: every port's gate state.
void ResetGateStates();
// A new session of the library forgets earlier GPS fixes.
void ClearGpsMemory();

}  // namespace bexil
