// Decimals for the size of a value.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/text/DisplayNumbers.h"

namespace {

TEST(DisplayNumbers, DecimalsForMagnitude) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t decimals;
  } cases[] = {
      {0.05, 2}, {0.01, 2}, {0.5, 1}, {20.0, 0}, {1.0, 0}, {0.25, 1}, {250.0, 0}, {0.001, 3}, {0.0099, 3},
      {1e-300, 300}, {std::numeric_limits<double>::denorm_min(), 324}, {0.0, 0}, {-0.05, 0}, {inf, 0}, {-inf, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalsForMagnitude(c.value), c.decimals) << c.value;
}

}  // namespace
