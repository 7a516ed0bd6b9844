// The dispatcher, the shared rules and the calibration table conversions, from their worked
// cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sdk/conversion/ConvertSamples.h"
#include "sdk/tests/conversion/ConversionRecord.h"

using namespace bexil;
using bexil::testing::Convert;
using bexil::testing::Record;

TEST(ConvertSamples, WithoutARecordOrBeyondPort3WordsPassAsSignedNumbers) {
  const std::uint32_t raw[] = {0xFFFFFFFE, 7};
  const std::uint32_t rawTimes[] = {100, 50};
  float values[2] = {}, times[2] = {};
  std::int32_t result = -1;
  const Record record(0);
  EXPECT_EQ(ConvertSamples(4, 2, raw, rawTimes, values, times, 60, &record.p, &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(values[0], -2.0f);
  EXPECT_EQ(values[1], 7.0f);
  EXPECT_EQ(times[0], 40.0f);
  EXPECT_EQ(times[1], -10.0f);
  ConvertSamples(0, 1, raw, rawTimes, values, times, 0, nullptr, nullptr);
  EXPECT_EQ(values[0], -2.0f);
}

TEST(ConvertSamples, DefaultConversionAndTheTimeRule) {
  Record record(0);
  record.Float(PGain, 0.01f).Float(POffset, -5).Float(PZero, 0.5f).Float(PTimeOffset, 2);
  const auto out = Convert(record, {1500, 1600}, -1, 0, 500);
  EXPECT_FLOAT_EQ(out.values[0], 10.5f);
  EXPECT_FLOAT_EQ(out.values[1], 11.5f);
  EXPECT_EQ(out.produced, 2);
  // (raw time - origin) as a signed number, in seconds, plus the time offset.
  EXPECT_FLOAT_EQ(out.times[0], -500e-6f + 2);
  EXPECT_FLOAT_EQ(out.times[1], 500e-6f + 2);

  // A signed item narrower than a word extends its sign: -32768 is the bottom of the range.
  const float scale = 200.0f / 65535.0f;
  Record narrow(0);
  narrow.Int(PSigned, 1).Float(PGain, scale).Float(POffset, -100.0f + 32768.0f * scale);
  EXPECT_NEAR(Convert(narrow, {0x8000}).values[0], -100.0f, 1e-3);
  EXPECT_NEAR(Convert(narrow, {0x7FFF}).values[0], 100.0f, 1e-3);
  narrow.Int(PSigned, 0);
  EXPECT_GT(Convert(narrow, {0x8000}).values[0], 99.0f) << "unsigned data stay positive";

  // Values only: no time is read or written.
  const std::uint32_t raw[] = {1500};
  float value = 0, time = -7;
  ConvertSamples(0, 1, raw, nullptr, &value, &time, ValuesOnly, &record.p, nullptr);
  EXPECT_FLOAT_EQ(value, 10.5f);
  EXPECT_EQ(time, -7.0f);
}

TEST(ConvertSamples, CalibrationLines) {
  const struct {
    const char* name;
    std::function<void(Record&)> setup;
    std::uint32_t raw;
    float expected;
  } cases[] = {
      {"two points, swapped bytes", [](Record& r) { r.Values({100, 0}).Points({4000, 0}); }, 0x00001027, 250},
      {"one point", [](Record& r) { r.Int(PType, 1).Values({50}).Points({1000}); }, 0x0000E803, 50},
      {"memory words are not swapped", [](Record& r) { r.Int(PCalibrationForm, 7).Values({100, 0}).Points({4000, 0}); },
       0x00002710, 250},
      {"signed data", [](Record& r) { r.Int(PSigned, 1).Values({-50, 50}).Points({-10000, 10000}); }, 0x0000F0D8, -50},
      {"scaled", [](Record& r) { r.Values({100, 0}).Points({4000, 0}).Float(PScale, 2).Float(PZero, 1); }, 0x00001027,
       501},
      {"three rising points, lower segment", [](Record& r) { r.Int(PType, 3).Values({0, 10, 30}).Points({0, 100, 200}); },
       0x00003200, 5},
      {"three rising points, upper segment", [](Record& r) { r.Int(PType, 3).Values({0, 10, 30}).Points({0, 100, 200}); },
       0x00009600, 20},
      {"three falling points, below the middle", [](Record& r) { r.Int(PType, 3).Values({30, 10, 0}).Points({200, 100, 0}); },
       0x00003200, 5},
      {"three falling points, above the middle", [](Record& r) { r.Int(PType, 3).Values({30, 10, 0}).Points({200, 100, 0}); },
       0x00009600, 20},
      {"three points of a 4-byte item, reversed word",
       [](Record& r) { r.Int(PType, 3).Int(PItemWidth, 4).Values({30, 10, 0}).Points({200, 100, 0}); }, 0x96000000, 20},
      {"three points of a 4-byte item, below the middle",
       [](Record& r) { r.Int(PType, 3).Int(PItemWidth, 4).Values({30, 10, 0}).Points({200, 100, 0}); }, 0x32000000, 5},
      {"high rate takes every point shifted by the type",
       [](Record& r) { r.Int(PHighRate, 1).Values({0, 0, 100, 0}).Points({0, 0, 4000, 0}); }, 0x00001027, 250},
      {"three points shifted", [](Record& r) {
         r.Int(PType, 3).Int(PHighRate, 1).Values({9, 9, 9, 0, 10, 30}).Points({9, 9, 9, 0, 100, 200});
       }, 0x00009600, 20},
  };
  for (const auto& c : cases) {
    Record record(2);
    c.setup(record);
    EXPECT_FLOAT_EQ(Convert(record, {c.raw}).values[0], c.expected) << c.name;
  }
}

TEST(ConvertSamples, TemperatureChipsAndClampedLines) {
  const struct {
    const char* name;
    std::int32_t type;
    std::int32_t unit;
    std::uint32_t raw;
    float expected;
  } cases[] = {
      {"packed 13-bit, negative", 14, 0, 0x1190, -231.0f},
      {"packed 13-bit, Fahrenheit", 14, 1, 0x0190, 25.0f * 1.8f + 32},
      {"packed 13-bit, other unit", 14, 2, 0x0190, 0},
      {"signed 16-bit", 13, 0, 0xFF38, -200 * 0.0625f},
      {"signed 16-bit, Fahrenheit", 13, 1, 0x0140, 20.0f * 1.8f + 32},
      {"signed 16-bit, other unit", 13, 3, 0x0140, 0},
  };
  for (const auto& c : cases) {
    Record record(c.type);
    record.Float(PGain, 0.0625f).Int(PUnits, c.unit);
    EXPECT_FLOAT_EQ(Convert(record, {c.raw}).values[0], c.expected) << c.name;
  }
  for (std::int32_t type : {20, 27}) {
    Record clamped(type);
    clamped.Int(PSigned, 1).Values({1, 0}).Points({1000, 0});
    EXPECT_EQ(Convert(clamped, {0xD4FE}).values[0], 0.0f) << type << ": -0.3 delivers 0";
    EXPECT_FLOAT_EQ(Convert(clamped, {0x2C01}).values[0], 0.3f) << type;
  }
  Record memory(27);
  memory.Int(PCalibrationForm, 7).Values({1, 0}).Points({1000, 0});
  EXPECT_FLOAT_EQ(Convert(memory, {0x012C}).values[0], 0.3f) << "a memory calibration's word is not swapped";
  Record threePoint(19);
  threePoint.Values({100, 50, 0}).Points({200, 100, 0});
  EXPECT_FLOAT_EQ(Convert(threePoint, {0x9600}).values[0], 75) << "at or above R2";
  EXPECT_FLOAT_EQ(Convert(threePoint, {0x3200}).values[0], 25);
}

TEST(ConvertSamples, Polynomials) {
  const float c3[8] = {1, 2, 3};
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(258, c3, 2), 17);
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(257, c3, 2), 5);
  const float power[8] = {2, 0.5f};
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(512, power, 16), 8);
  EXPECT_EQ(EvalCalibrationPolynomial(300, c3, 2), -1.0f);
  // The square of a large count does not wrap.
  const float square[8] = {0, 0, 1};
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(259, square, 50000), 2.5e9f);
  const float cubic[8] = {1, 1, 1, 1};
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(259, cubic, 3), 40);
  const float seventh[8] = {0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_FLOAT_EQ(EvalCalibrationPolynomial(263, seventh, 2), 128);

  // Type 28: the polynomial through gain and offset; values only take the plain line.
  Record linear(28);
  linear.Int(PCalibrationForm, 258).Values({1, 2, 3}).Float(PGain, 2).Float(POffset, 1);
  EXPECT_FLOAT_EQ(Convert(linear, {2}).values[0], 35);
  const std::uint32_t raw[] = {2};
  float value = 0;
  ConvertSamples(0, 1, raw, nullptr, &value, nullptr, ValuesOnly, &linear.p, nullptr);
  EXPECT_FLOAT_EQ(value, 5);
}

TEST(ConvertSamples, CubicAfterATwoPointLine) {
  // y = x (slope 1, intercept 0); c = V x 1e-9.
  Record cubic(4);
  cubic.Points({100, 0, 0, 0, 100, 0}).Values({1e9f, 2e9f, 0, 1e9f});
  EXPECT_FLOAT_EQ(Convert(cubic, {0x0200}).values[0], 1 + 2 * 2 + 8);
}

TEST(ConvertSamples, SegmentsAndTables) {
  // Ten-bit two segments; another unit is a tenth.
  Record tenBit(25);
  tenBit.Int(PItemCount, 2).Points({512}).Values({2, 1, 1, 0}).Float(POffset, 0.5f);
  EXPECT_FLOAT_EQ(Convert(tenBit, {0x00, 0x03}).values[0], 768 * 2 + 1 + 0.5f);
  EXPECT_FLOAT_EQ(Convert(tenBit, {0x10, 0x00}).values[0], 16 + 0.5f);
  tenBit.Int(PUnits, 1);
  EXPECT_FLOAT_EQ(Convert(tenBit, {0x10, 0x00}).values[0], 1.65f);

  // Two sets of segments: the first for normal readings, the second at high rate and for
  // values only.
  Record sets(26);
  sets.Points({100, 200}).Values({1, 10, 2, 20, 3, 30, 4, 40});
  EXPECT_FLOAT_EQ(Convert(sets, {150}).values[0], 160);
  EXPECT_FLOAT_EQ(Convert(sets, {50}).values[0], 120);
  const std::uint32_t raw[] = {250};
  float value = 0;
  ConvertSamples(0, 1, raw, nullptr, &value, nullptr, ValuesOnly, &sets.p, nullptr);
  EXPECT_FLOAT_EQ(value, 780);
  sets.Int(PHighRate, 1);
  EXPECT_FLOAT_EQ(Convert(sets, {150}).values[0], 640);

  // Seven points: a raw number on a point takes the segment that ends there.
  Record table(29);
  table.Int(PSubChannels, 2).Points({100, 200, 300, 400, 500, 600, 700}).Values({10, 30, 60, 100, 150, 210, 280});
  const struct {
    std::uint32_t x;
    float expected;
  } points[] = {{50, 5}, {300, 60}, {250, 45}, {650, 245}, {700, 280}, {800, 350}, {0, 0}};
  for (const auto& c : points) {
    const auto out = Convert(table, {(c.x & 0xFF) << 24 | (c.x >> 8) << 16});
    EXPECT_FLOAT_EQ(out.values[0], c.expected) << c.x;
  }
  const auto two = Convert(table, {300u << 24, 0x2C010000});
  EXPECT_FLOAT_EQ(two.values[2], 60) << "sample i goes to position P2 i";
  EXPECT_EQ(two.values[1], -7.0f);
  // The default for signed sensors leaves unsigned ones alone.
  Record signedOnly(33);
  signedOnly.Float(PGain, 1);
  const auto untouched = Convert(signedOnly, {5});
  EXPECT_EQ(untouched.values[0], -7.0f);
  EXPECT_EQ(untouched.times[0], -7.0f);
  EXPECT_EQ(untouched.produced, 1);
  signedOnly.Int(PSigned, 1);
  EXPECT_EQ(Convert(signedOnly, {5}).values[0], 5.0f);
}
