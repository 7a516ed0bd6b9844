#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sdk/BexilSDK.h"
#include "sdk/runs/Planning.h"
#include <array>

using namespace bexil;

namespace {

struct Plan {
  std::uint32_t mask;
  std::array<std::int32_t, 4> periods;
  std::array<std::int32_t, 4> readingTimes;
  std::array<std::int32_t, 4> maxRates;
  std::int32_t result;
  std::uint32_t error;
  std::array<std::uint32_t, 4> out;  // 7 stands for "left as the caller had it"
};

}  // namespace

TEST(SamplingPlan, OneTwoFiveSteps) {
  for (auto [v, step] : {std::pair<std::uint64_t, std::uint64_t>{1, 1}, {150, 200}, {200, 200}, {201, 500},
                         {501, 1000}, {250, 500}, {7, 10}, {2000001, 5000000}})
    EXPECT_EQ(OneTwoFiveStep(v), step) << v;
}

TEST(SamplingPlan, PeriodsAreRoundedSharedOrRefused) {
  constexpr std::int32_t Fast = 100000;
  const Plan plans[] = {
      // Base 100 is below the 250 us the two need: both go to the 1-2-5 step of 250.
      {0b11, {300, 500, 0, 0}, {75, 75, 0, 0}, {Fast, Fast, 0, 0}, 1, QZ_OK, {500, 500, 0, 0}},
      // Base 1000 covers 350 us: the rounded periods stand.
      {0b11, {1000, 2000, 0, 0}, {100, 150, 0, 0}, {Fast, Fast, 0, 0}, 1, QZ_OK, {1000, 2000, 0, 0}},
      {0b100, {0, 0, 150, 0}, {0, 0, 10, 0}, {0, 0, Fast, 0}, 1, QZ_OK, {0, 0, 200, 0}},
      // Ports outside the mask neither count nor get a period.
      {0b1001, {200000, 10, 0, 200000}, {100000, 5000000, 0, 20000}, {10, 0, 0, 20}, 1, QZ_OK, {200000, 0, 0, 200000}},
      {0b1, {0, 0, 0, 0}, {10, 0, 0, 0}, {Fast, 0, 0, 0}, 0, QZ_ERR_TOOFAST, {0, 7, 7, 7}},
      // Port 1 cannot go that fast: port 0 was visited (0), ports 2 and 3 keep what they held.
      {0b1011, {1000, 1000, 1000, 1000}, {10, 10, 10, 10}, {Fast, 999, Fast, Fast}, 0, QZ_ERR_TOOFAST, {0, 0, 7, 7}},
      // Fast enough each, but 20100 us of reading time do not fit into 10000 us: all four 0.
      {0b11, {10000, 10000, 0, 0}, {20000, 0, 0, 0}, {Fast, Fast, 0, 0}, 0, QZ_ERR_TOOFAST, {0, 0, 0, 0}},
  };
  for (const Plan& plan : plans) {
    QZSensorInfo info[4]{};
    for (int p = 0; p < 4; ++p) {
      info[p].minReadingTimeUs = plan.readingTimes[static_cast<std::size_t>(p)];
      info[p].maxRateHz = plan.maxRates[static_cast<std::size_t>(p)];
    }
    std::uint32_t out[4] = {7, 7, 7, 7};
    EXPECT_EQ(QZGetMultiSamplingFreq(plan.mask, plan.periods.data(), info, out), plan.result) << plan.periods[0];
    EXPECT_EQ(QZGetLastError(), plan.error) << plan.periods[0];
    for (int p = 0; p < 4; ++p) {
      if (plan.result == 1 && !(plan.mask >> p & 1)) continue;
      EXPECT_EQ(out[p], plan.out[static_cast<std::size_t>(p)]) << "port " << p << " of " << plan.periods[0];
    }
  }
  std::uint32_t out[4];
  QZSensorInfo info[4]{};
  EXPECT_EQ(QZGetMultiSamplingFreq(1, nullptr, info, out), 0);
  EXPECT_EQ(QZGetLastError(), QZ_ERR_WRONGPARAMETER);
}

TEST(SamplingPlan, TheCommonBaseIsTheLargestSharedMultipleOfAHundred) {
  const std::uint32_t a[] = {300, 500};
  EXPECT_EQ(CommonBasePeriod(a, 2, 300), 100u);
  const std::uint32_t b[] = {1000, 2000};
  EXPECT_EQ(CommonBasePeriod(b, 2, 1000), 1000u);
  const std::uint32_t c[] = {2000000, 3000000};
  EXPECT_EQ(CommonBasePeriod(c, 2, 500000), 500000u) << "not above the smallest entry";
  const std::uint32_t d[] = {1200, 1800};
  EXPECT_EQ(CommonBasePeriod(d, 2, 1200), 600u);
}
