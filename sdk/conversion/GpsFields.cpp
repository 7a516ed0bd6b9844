#include "sdk/conversion/GpsFields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bexil {

namespace {

constexpr double KnotsToKmh = 1.852;
constexpr double MetresPerDegree = 111319.5;
constexpr double MinutesToDegrees = 0.016666666666666666;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

double Degrees(double value) {
  const double d = std::trunc(value * 0.01);
  const double m = value - 100 * d;
  return d + m * MinutesToDegrees;
}

// A coordinate that jumps too far from the previous fix is not believed.
double Kept(double value, double previous) {
  return previous != 0 && std::fabs(value - previous) > 0.001 ? previous : value;
}

}  // namespace

double FieldNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-') ++at;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  (void)end;
  return ec == std::errc() ? value : 0.0;
}

std::int32_t TruncatedInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

float GpsSpeed(float previous, std::string_view text) {
  const auto v = static_cast<float>(FieldNumber(text) * KnotsToKmh);
  float speed = previous != 0 && std::fabs(static_cast<double>(previous) - v) > 30 ? previous : v;
  return speed < 1.5f ? 0.0f : speed;
}

float GpsAltitude(float previous, std::string_view text) {
  const auto v = static_cast<float>(FieldNumber(text));
  return previous != 0 && std::fabs(static_cast<double>(previous) - v) > 100 ? previous : v;
}

float GpsPosition(double previousLatitude, double previousLongitude, double heightChange, std::string_view latitude,
                  std::string_view longitude, double& outLatitude, double& outLongitude, char northSouth,
                  char eastWest) {
  double lat = FieldNumber(latitude);
  double lon = FieldNumber(longitude);
  if (northSouth == 'S') lat = -lat;
  if (eastWest == 'W') lon = -lon;
  lat = Kept(Degrees(lat), previousLatitude);
  lon = Kept(Degrees(lon), previousLongitude);
  const double h = heightChange > 20 ? 0.0 : heightChange;
  const double dLon = (lon - (previousLongitude != 0 ? previousLongitude : lon)) * MetresPerDegree;
  const double dLat = (lat - (previousLatitude != 0 ? previousLatitude : lat)) * MetresPerDegree;
  const double distance = std::sqrt(h * h + dLon * dLon + dLat * dLat);
  outLatitude = lat;
  outLongitude = lon;
  return distance <= 0.5 ? static_cast<float>(distance) : 0.0f;
}

void ScanNmea(std::span<const std::uint8_t> text, const std::function<void(const NmeaSentence&)>& sentence) {
  constexpr std::size_t HeaderLength = 6;  // "$GP" and the id
  std::size_t at = 0;
  while (at < text.size() && text[at] != 0) {
    if (at + HeaderLength > text.size() || text[at] != '$' || text[at + 1] != 'G' || text[at + 2] != 'P') {
      ++at;
      continue;
    }
    NmeaSentence s;
    s.id = std::string_view(reinterpret_cast<const char*>(text.data() + at + 3), 3);
    s.begin = at;
    std::size_t q = at + HeaderLength;
    int field = 0;
    while (q < text.size() && text[q] != 0) {
      const auto c = static_cast<char>(text[q++]);
      if (c == ',') {
        ++field;
      } else if (field < NmeaSentence::MaxFields && s.fields[field].length < NmeaSentence::FieldLength) {
        NmeaSentence::Field& f = s.fields[field];
        f.text[f.length++] = c;
      }
      if (c == '\n') break;
    }
    s.end = q;
    sentence(s);
    at = q;
  }
}

}  // namespace bexil
