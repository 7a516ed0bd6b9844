// Durations, delays and rates of the measurement options in milliseconds, seconds and hertz.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/measurement/TimeUnits.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(TimeConversions, DurationsInMilliseconds) {
  const struct {
    double value;
    uint8_t unit;
    int32_t ms;
  } cases[] = {
      {20.0, 1, 20000},         {2.5, 0, 2},           {3.5, 0, 4},          {-2.5, 0, -2},
      {1.5, 0, 2},              {0.5, 0, 0},           {35791.0, 2, 2147460000}, {35791.5, 2, kMax},
      {596.0, 3, 2145600000},   {600.0, 3, kMax},      {600.0, 9, kMax},     {3000000000.0, 0, kMax},
      {2147483.0, 1, 2147483000}, {2147483.5, 1, kMax}, {2147483647.0, 0, kMax},
      // Values from files: NaN, infinities and magnitudes beyond the 32-bit range.
      {kNaN, 0, 0},             {kNaN, 2, 0},          {kInf, 1, kMax},      {-kInf, 1, kMin},
      {1e300, 3, kMax},         {-1e300, 0, kMin},     {-3000000.0, 1, kMin}, {-2147483648.0, 0, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeToMilliseconds(c.value, c.unit), c.ms) << c.value << " unit " << +c.unit;
}

TEST(TimeConversions, DelaysInMilliseconds) {
  const struct {
    double value;
    uint8_t unit;
    int32_t ms;
  } cases[] = {
      {10000.0, 3, 360000000}, {150.0, 4, 360000000}, {5.0, 0, 0},       {5.0, 5, 0},      {1.5, 1, 2},
      {1.0, 2, 1000},          {6000.0, 3, 360000000}, {2.0, 4, 7200000},
      // Millisecond and second delays from files saturate instead of wrapping.
      {3e9, 1, kMax},          {3e6, 2, kMax},        {-3e6, 2, kMin},   {kNaN, 1, 0},     {kNaN, 3, 0},
      {kNaN, 4, 0},            {kInf, 2, kMax},       {-kInf, 3, kMin},  {1e300, 4, 360000000},
      {-1e300, 4, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(DelayToMilliseconds(c.value, c.unit), c.ms) << c.value << " unit " << +c.unit;
}

TEST(TimeConversions, SecondsAndRates) {
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(172800.0, 6), 2.0);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(1.5, 1), 1500000.0);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(1.5, 2), 1500.0);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(1.5, 0), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(1.5, 3), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(90.0, 4), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToIntervalUnit(5400.0, 5), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToTimeUnit(90.0, 2), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToTimeUnit(1.5, 0), 1500.0);
  EXPECT_DOUBLE_EQ(SecondsToTimeUnit(1.5, 1), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToTimeUnit(5400.0, 3), 1.5);
  EXPECT_DOUBLE_EQ(SecondsToTimeUnit(5400.0, 7), 1.5);

  EXPECT_DOUBLE_EQ(FrequencyToHz(120, 1), 2.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(7200, 2), 2.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(7200, 6), 2.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(2, 5), 2000.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(50, 3), 0.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(50, 4), 0.0);
  EXPECT_DOUBLE_EQ(FrequencyToHz(4, 0), 4.0);
  // Per millisecond in double precision: no single-precision step loses the last digits.
  EXPECT_EQ(FrequencyToHz(16777217, 5), 16777217000.0);
  EXPECT_EQ(FrequencyToHz(kMax, 5), 2147483647000.0);
}

}  // namespace
