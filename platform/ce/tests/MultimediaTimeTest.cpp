#include "platform/ce/MultimediaTime.h"

#include <gtest/gtest.h>

#include "platform/ce/Clock.h"

namespace {

TEST(MultimediaTime, TicksFollowTheCurrentClockAndWrap) {
  platform::VirtualClock clock((0xFFFFFFFFull - 5) * 1000);
  platform::ScopedClock scoped(clock);
  const std::uint32_t before = platform::timeGetTime();
  EXPECT_EQ(before, 0xFFFFFFFFu - 5);
  clock.Advance(10);
  EXPECT_EQ(platform::timeGetTime(), 4u);
  EXPECT_EQ(platform::timeGetTime() - before, 10u);
}

TEST(MultimediaTime, PeriodRequestsAreCounted) {
  const std::int32_t start = platform::TimerPeriodRequests();
  EXPECT_EQ(platform::timeBeginPeriod(1), platform::TIMERR_NOERROR);
  EXPECT_EQ(platform::TimerPeriodRequests(), start + 1);
  EXPECT_EQ(platform::timeEndPeriod(1), platform::TIMERR_NOERROR);
  EXPECT_EQ(platform::TimerPeriodRequests(), start);
}

}  // namespace
