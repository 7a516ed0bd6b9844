#include "sdk/conversion/ConversionState.h"

namespace bexil {

namespace {

constexpr std::uint32_t NoEventTimesWord = 0xFFFFFFF6;  // -10

}  // namespace

ConversionState& Conversions() {
  static ConversionState state;
  return state;
}

void ResetConversionState() { Conversions() = ConversionState{}; }

void ResetEventTimes(int port) {
  if (port >= 0 && port < 4) Conversions().eventTimes[port] = {NoEventTimesWord, 0};
}

void ResetGateStates() {
  for (GateState& gate : Conversions().gate) gate = GateState{};
}

void ClearGpsMemory() {
  Conversions().track = GpsTrack{};
  Conversions().gps = GpsMemory{};
}

}  // namespace bexil
