#include "sdk/engine/GpsMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace bexil {

namespace {

char FirstCharacter(std::string_view field) { return field.empty() ? '\0' : field.front(); }

}  // namespace

GpsBurst ScanGpsBurst(std::span<const std::uint8_t> burst, std::span<std::uint8_t> text) {
  GpsBurst result;
  ScanNmea(burst, [&](const NmeaSentence& s) {
    const std::size_t n = std::min(s.end - s.begin, text.size() - result.length);
    std::copy_n(burst.begin() + static_cast<std::ptrdiff_t>(s.begin), n,
                text.begin() + static_cast<std::ptrdiff_t>(result.length));
    result.length += n;
    if (s.id == "RMC") {
      result.rmc = s;
      result.hasRmc = true;
    } else if (s.id == "GGA") {
      result.gga = s;
    }
  });
  return result;
}

void FillGpsRecord(const GpsBurst& burst, GpsMemory& memory, QZGpsRecord& record) {
  record = QZGpsRecord{};
  const NmeaSentence& rmc = burst.rmc;
  const NmeaSentence& gga = burst.gga;

  const double t = FieldNumber(rmc.FieldText(1));
  const std::int32_t hh = TruncatedInt(t / 10000);
  const std::int32_t mm = TruncatedInt((t - hh * 10000.0) / 100);
  const std::int32_t ss = TruncatedInt(t - hh * 10000.0 - mm * 100.0);
  char time[40];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hh, mm, ss);
  for (std::size_t i = 0; time[i] != 0; ++i) record.time[i] = static_cast<char16_t>(time[i]);

  record.status = static_cast<std::uint8_t>(FirstCharacter(rmc.FieldText(2)));
  record.latitudeHemisphere = static_cast<std::uint8_t>(FirstCharacter(rmc.FieldText(4)));
  record.longitudeHemisphere = static_cast<std::uint8_t>(FirstCharacter(rmc.FieldText(6)));
  const std::string_view date = rmc.FieldText(9);
  for (std::size_t i = 0; i < 6 && i < date.size(); ++i)
    record.date[i] = static_cast<char16_t>(static_cast<unsigned char>(date[i]));

  record.speed = GpsSpeed(memory.previousSpeed, rmc.FieldText(7));
  memory.previousSpeed = record.speed;
  record.altitude = TruncatedInt(GpsAltitude(static_cast<float>(memory.previousAltitude), gga.FieldText(9)));
  record.geoidSeparation = TruncatedInt(FieldNumber(gga.FieldText(11)));
  memory.altitudeChange = TruncatedInt(static_cast<double>(record.altitude) - memory.previousAltitude);
  memory.previousAltitude = record.altitude;
  record.course = static_cast<float>(FieldNumber(rmc.FieldText(8)));
  record.satellites = TruncatedInt(FieldNumber(gga.FieldText(7).substr(0, 2)));

  double latitude = 0, longitude = 0;
  record.distance = GpsPosition(memory.previousLatitude, memory.previousLongitude, memory.altitudeChange,
                                rmc.FieldText(3), rmc.FieldText(5), latitude, longitude,
                                static_cast<char>(record.latitudeHemisphere),
                                static_cast<char>(record.longitudeHemisphere));
  if (record.speed == 0) {
    record.distance = 0;
    record.course = 0;
  }
  if (record.status == 'V') record.latitudeHemisphere = record.longitudeHemisphere = '_';
  if (!burst.hasRmc) record.status = 'N';
  memory.previousLatitude = latitude;
  memory.previousLongitude = longitude;
  record.latitude = latitude;
  record.longitude = longitude;
}

}  // namespace bexil
