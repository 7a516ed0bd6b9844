#pragma once
// A burst of the GPS receiver's NMEA text: the sentences copied out for the caller, the fields
// of the last RMC and GGA sentences, and the GPS record they fill.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sdk/BexilSDK.h"
#include "sdk/conversion/ConversionState.h"
#include "sdk/conversion/GpsFields.h"

namespace bexil {

struct GpsBurst {
  NmeaSentence rmc;  // the last of each; empty fields when none came
  NmeaSentence gga;
  bool hasRmc = false;
  std::size_t length = 0;  // bytes copied into the text
};

// Every "$GP" sentence of the burst, whole, goes into text as far as it has room; nothing is
// read past the burst.
GpsBurst ScanGpsBurst(std::span<const std::uint8_t> burst, std::span<std::uint8_t> text);

// The record of a burst. The memory carries speed, altitude and position from one burst to the
// next. The record is cleared first.
void FillGpsRecord(const GpsBurst& burst, GpsMemory& memory, QZGpsRecord& record);

}  // namespace bexil
