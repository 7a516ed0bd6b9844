#include "platform/ce/LocalDate.h"

#include <gtest/gtest.h>

TEST(LocalDate, AFixedDateStandsUntilTheHostDateIsBack) {
  platform::SetToday(platform::LocalDate{2024, 2, 29});
  EXPECT_EQ(platform::Today(), (platform::LocalDate{2024, 2, 29}));
  platform::SetToday({});
  const platform::LocalDate host = platform::Today();
  EXPECT_GE(host.Year, 2024);
  EXPECT_GE(host.Month, 1);
  EXPECT_LE(host.Month, 12);
  EXPECT_GE(host.Day, 1);
  EXPECT_LE(host.Day, 31);
}
