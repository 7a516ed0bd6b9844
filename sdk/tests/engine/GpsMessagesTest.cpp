// The GPS receiver's bursts: the sentences copied for the caller and the record they fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/engine/GpsMessages.h"

using namespace bexil;

namespace {

// The NMEA standard's sample sentences.
const std::string Rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const std::string Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// The text is filled with 0xEE beforehand, so a byte written beyond the copied sentences can be
// seen.
struct Burst {
  std::vector<std::uint8_t> text = std::vector<std::uint8_t>(1000, 0xEE);
  GpsBurst messages;
  QZGpsRecord record{};
};

// Runs the two steps in their order: the scan copies and finds the sentences, then the record is
// filled from them. The caller owns the memory, which carries position and altitude from one burst
// to the next.
Burst Decode(const std::string& bytes, GpsMemory& memory) {
  Burst b;
  // Exactly the burst's size, so that a read past it shows.
  const std::vector<std::uint8_t> burst(bytes.begin(), bytes.end());
  b.messages = ScanGpsBurst(burst, b.text);
  FillGpsRecord(b.messages, memory, b.record);
  return b;
}

// Takes the width because a field may be full and have no terminator; without a zero the whole
// width is returned.
std::u16string Text(const char16_t* field, std::size_t width) {
  std::u16string s(field, width);
  return s.substr(0, s.find(u'\0'));
}

}  // namespace

TEST(GpsMessages, TheStandardSentencesFillTheRecord) {
  GpsMemory memory;
  // The text before the first dollar is dropped. The GSV sentence between the two is copied to the
  // text like the others.
  const Burst b = Decode("noise " + Rmc + "$GPGSV,1,1,0*00\r\n" + Gga, memory);
  const std::string all = Rmc + "$GPGSV,1,1,0*00\r\n" + Gga;
  EXPECT_EQ(b.messages.length, all.size());
  EXPECT_EQ(std::string(b.text.begin(), b.text.begin() + static_cast<std::ptrdiff_t>(all.size())), all);
  EXPECT_EQ(b.text[all.size()], 0xEE) << "nothing beyond the sentences";
  const QZGpsRecord& r = b.record;
  EXPECT_EQ(Text(r.time, 64), u"12:35:19");
  EXPECT_EQ(r.status, 'A');
  // 4807.038 means 48 degrees and 7.038 minutes, which is about 48.1173 degrees.
  EXPECT_DOUBLE_EQ(r.latitude, 48 + 7.038 / 60);
  EXPECT_NEAR(r.longitude, 11 + 31.0 / 60, 1e-12);
  EXPECT_EQ(r.latitudeHemisphere, 'N');
  EXPECT_EQ(r.longitudeHemisphere, 'E');
  EXPECT_EQ(std::u16string(r.date, 6), u"230394");
  EXPECT_EQ(r.satellites, 8);
  // The sentence gives knots, and the record holds kilometres per hour: 22.4 * 1.852 is about
  // 41.48.
  EXPECT_FLOAT_EQ(r.speed, static_cast<float>(22.4 * 1.852));
  EXPECT_FLOAT_EQ(r.course, 84.4f);
  // The fraction is cut and not rounded: 545.4 becomes 545, and 46.9 becomes 46.
  EXPECT_EQ(r.altitude, 545);
  EXPECT_EQ(r.geoidSeparation, 46);
  EXPECT_EQ(r.distance, 0.0f) << "the first fix has moved nowhere";
  EXPECT_EQ(memory.previousAltitude, 545);
  EXPECT_DOUBLE_EQ(memory.previousLatitude, r.latitude);

  // The next burst starts from the memory: a jump in altitude keeps the one before.
  const std::string high = "$GPGGA,123520,4807.038,N,01131.000,E,1,09,0.9,745.4,M,46.9,M,,*47\r\n";
  // The altitude leaps from 545 to 745, so the remembered 545 is reported, while the satellite
  // count of the same sentence is taken.
  const Burst next = Decode(Rmc + high, memory);
  EXPECT_EQ(next.record.altitude, 545);
  EXPECT_EQ(next.record.satellites, 9);
}

TEST(GpsMessages, UnusualBursts) {
  {
    SCOPED_TRACE("GGA only");
    GpsMemory memory;
    const QZGpsRecord r = Decode(Gga, memory).record;
    EXPECT_EQ(r.status, 'N');
    EXPECT_EQ(r.latitudeHemisphere, 0);
    EXPECT_EQ(r.satellites, 8);
    EXPECT_EQ(r.altitude, 545);
    // GGA carries a time as well, but the record's time comes from RMC, so it stays at zero here.
    EXPECT_EQ(Text(r.time, 64), u"00:00:00");
  }
  {
    SCOPED_TRACE("status V");
    GpsMemory memory;
    const QZGpsRecord r = Decode("$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,,*00\r\n", memory).record;
    EXPECT_EQ(r.status, 'V');
    EXPECT_EQ(r.latitudeHemisphere, '_');
    EXPECT_EQ(r.longitudeHemisphere, '_');
  }
  {
    SCOPED_TRACE("standing still");
    GpsMemory memory;
    // The same position as in the sentence below, so the distance is zero. The speed of 0.5 knots
    // and the course of 84.4 are then both reported as 0.
    memory.previousLatitude = 48 + 7.038 / 60;
    memory.previousLongitude = 11 + 31.0 / 60;
    const QZGpsRecord r = Decode("$GPRMC,123519,A,4807.038,N,01131.000,E,0.5,084.4,230394,,*00\r\n", memory).record;
    EXPECT_EQ(r.speed, 0.0f);
    EXPECT_EQ(r.course, 0.0f);
    EXPECT_EQ(r.distance, 0.0f);
  }
  {
    SCOPED_TRACE("a 12-character field");
    GpsMemory memory;
    // The first nine characters, 4807.0380, already hold the full value, so the cut does not
    // change the latitude.
    const std::string rmc = "$GPRMC,123519,A,4807.0380001,N,01131.000,E,022.4,084.4,230394,,*00\r\n";
    const Burst b = Decode(rmc, memory);
    EXPECT_EQ(std::string(b.text.begin(), b.text.begin() + static_cast<std::ptrdiff_t>(rmc.size())), rmc)
        << "the text keeps all 12 characters";
    EXPECT_DOUBLE_EQ(b.record.latitude, 48 + 7.038 / 60) << "decoding takes the first 9";
  }
  {
    SCOPED_TRACE("no sentence");
    GpsMemory memory;
    const Burst b = Decode("GPRMC without its dollar", memory);
    EXPECT_EQ(b.messages.length, 0u);
  }
  {
    SCOPED_TRACE("a time beyond any clock");
    GpsMemory memory;
    // 9e99 is read as a number with an exponent, far beyond an int, so each part of the time stops
    // at the largest 32-bit value.
    const QZGpsRecord r = Decode("$GPRMC,9e99,A,,,,,,,,,*00\r\n", memory).record;
    EXPECT_EQ(Text(r.time, 64), u"2147483647:2147483647:2147483647") << "saturated, not undefined";
  }
}

TEST(GpsMessages, ALongBurstStaysInsideTheCallersText) {
  std::string bytes;
  while (bytes.size() < 1500) bytes += Rmc;
  GpsMemory memory;
  // 22 sentences of 70 bytes make 1540, but the text has room for 1000: fourteen whole sentences
  // and the first 20 bytes of the next.
  std::vector<std::uint8_t> text(1000);
  const std::vector<std::uint8_t> burst(bytes.begin(), bytes.end());
  const GpsBurst messages = ScanGpsBurst(burst, text);
  EXPECT_EQ(messages.length, 1000u);
  EXPECT_TRUE(messages.hasRmc);
  // A burst cut inside a sentence and without a zero stops at its end.
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 30);
  EXPECT_EQ(ScanGpsBurst(cut, text).length, 30u);
}
