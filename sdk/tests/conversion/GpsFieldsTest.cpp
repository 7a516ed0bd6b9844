#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sdk/conversion/GpsFields.h"

using namespace bexil;

TEST(GpsFields, NumbersAndSaturation) {
  EXPECT_EQ(FieldNumber(""), 0.0);
  EXPECT_EQ(FieldNumber("12.5x"), 12.5);
  EXPECT_EQ(FieldNumber("  +3"), 3.0);
  EXPECT_EQ(FieldNumber("-4.5"), -4.5);
  EXPECT_EQ(FieldNumber("M"), 0.0);
  EXPECT_EQ(TruncatedInt(-2.7), -2);
  EXPECT_EQ(TruncatedInt(std::nan("")), 0);
  EXPECT_EQ(TruncatedInt(1e20), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TruncatedInt(-1e20), std::numeric_limits<std::int32_t>::min());
}

TEST(GpsFields, SpeedAndAltitudeKeepThePreviousValueOnAJump) {
  EXPECT_FLOAT_EQ(GpsSpeed(0, "10"), 18.52f);
  EXPECT_FLOAT_EQ(GpsSpeed(50, "10"), 50) << "a jump of more than 30 km/h";
  EXPECT_FLOAT_EQ(GpsSpeed(30, "10"), 18.52f);
  EXPECT_EQ(GpsSpeed(0, "0.5"), 0.0f) << "below 1.5 km/h";
  EXPECT_FLOAT_EQ(GpsAltitude(0, "545.4"), 545.4f);
  EXPECT_FLOAT_EQ(GpsAltitude(400, "545.4"), 400);
  EXPECT_FLOAT_EQ(GpsAltitude(500, "545.4"), 545.4f);
}

TEST(GpsFields, Position) {
  double lat = 0, lon = 0;
  EXPECT_EQ(GpsPosition(0, 0, 0, "5213.5000", "00453.0000", lat, lon, 'N', 'E'), 0.0f);
  EXPECT_DOUBLE_EQ(lat, 52.225);
  EXPECT_NEAR(lon, 4.883333, 1e-6);
  GpsPosition(0, 0, 0, "5213.5000", "00453.0000", lat, lon, 'S', 'W');
  EXPECT_DOUBLE_EQ(lat, -52.225) << "the minutes keep the sign";
  EXPECT_NEAR(lon, -4.883333, 1e-6);
  // A small move gives its distance in metres; more than 0.5 m gives 0.
  const double start = 52.225;
  EXPECT_NEAR(GpsPosition(start, 4.883333, 0.3, "5213.5000", "00453.0000", lat, lon, 'N', 'E'), 0.3, 0.05);
  EXPECT_EQ(GpsPosition(start, 4.883333, 25, "5213.5000", "00453.0000", lat, lon, 'N', 'E') < 0.1f, true)
      << "a height change above 20 counts as 0";
  EXPECT_EQ(GpsPosition(start + 0.00001, 4.883333, 0, "5213.5000", "00453.0000", lat, lon, 'N', 'E'), 0.0f);
  // Further than 0.001 degrees: the previous coordinate is kept.
  GpsPosition(start, 4.883333, 0, "5213.6200", "00453.0000", lat, lon, 'N', 'E');
  EXPECT_DOUBLE_EQ(lat, start);
}

TEST(GpsFields, ScanningSentences) {
  const std::string text =
      "noise$GPGGA,1,2,3,4,5,6,07,8,123456789012,M\r\n$GPXYZ,a\n$GPRMC,x";
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  std::vector<std::string> ids, fields;
  std::vector<std::size_t> ends;
  ScanNmea(bytes, [&](const NmeaSentence& s) {
    ids.emplace_back(s.id);
    fields.emplace_back(s.FieldText(9));
    ends.push_back(s.end);
  });
  ASSERT_EQ(ids, (std::vector<std::string>{"GGA", "XYZ", "RMC"}));
  EXPECT_EQ(fields[0], "123456789") << "a field keeps its first 9 characters";
  EXPECT_EQ(ends[0], text.find("$GPXYZ"));
  EXPECT_EQ(ends[2], text.size()) << "the last sentence ends with the text";
  // A zero byte ends the scan; a header cut by the end is no sentence.
  const std::uint8_t cut[] = {'$', 'G', 'P', 'R', 'M', 'C', ',', '1', 0, '$', 'G', 'P', 'G', 'G', 'A'};
  int count = 0;
  ScanNmea(cut, [&](const NmeaSentence&) { ++count; });
  EXPECT_EQ(count, 1);
  ScanNmea(std::span(cut).first(5), [&](const NmeaSentence&) { ++count; });
  EXPECT_EQ(count, 1);
}
