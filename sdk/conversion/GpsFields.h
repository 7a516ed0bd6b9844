#pragma once
// The field routines of the GPS receiver's NMEA sentences: numbers in field texts, speed,
// altitude and position with their plausibility checks against the previous fix.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace bexil {

// The number a field text begins with (leading blanks and a sign allowed), as a text-to-double
// conversion reads it; 0 when there is none. Never the host locale.
double FieldNumber(std::string_view text);

// Truncation toward zero that saturates at the 32-bit limits; NaN gives 0.
std::int32_t TruncatedInt(double value);

// Knots to km/h; a jump of more than 30 from a previous speed keeps the previous one, and
// below 1.5 the receiver stands still.
float GpsSpeed(float previous, std::string_view text);

// A jump of more than 100 from a previous altitude keeps the previous one.
float GpsAltitude(float previous, std::string_view text);

// ddmm.mmmm texts to degrees (south and west negative); a move of more than 0.001 degrees from
// a previous fix keeps the previous coordinate. The out values receive the coordinates kept;
// the result is the distance moved in metres when it is at most 0.5, else 0.
float GpsPosition(double previousLatitude, double previousLongitude, double heightChange, std::string_view latitude,
                  std::string_view longitude, double& outLatitude, double& outLongitude, char northSouth,
                  char eastWest);

// One "$GP" sentence of a receiver's text: its three-letter id, its comma-separated fields
// (field 0 begins at the '$'; each keeps at most its first 9 characters) and where it lies.
struct NmeaSentence {
  static constexpr int MaxFields = 16;
  static constexpr std::size_t FieldLength = 9;
  struct Field {
    char text[FieldLength]{};
    std::uint8_t length = 0;
    std::string_view View() const { return {text, length}; }
  };
  std::string_view id;
  Field fields[MaxFields];
  std::size_t begin = 0;  // the '$'
  std::size_t end = 0;    // just past its line feed, or where a zero byte or the text ended it

  std::string_view FieldText(int n) const { return n >= 0 && n < MaxFields ? fields[n].View() : std::string_view{}; }
};

// Every sentence of the text in order; the scan stops at a zero byte and never reads past the
// text.
void ScanNmea(std::span<const std::uint8_t> text, const std::function<void(const NmeaSentence&)>& sentence);

}  // namespace bexil
