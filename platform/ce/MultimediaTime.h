#pragma once
// The multimedia timer's time services on the current clock (Clock.h). The timer resolution
// is always 1 ms here, so period requests change nothing; they are counted for tests.
#include <cstdint>

namespace platform {

constexpr std::uint32_t TIMERR_NOERROR = 0;

// The current clock's tick count in milliseconds; wraps after 2^32 ms.
std::uint32_t timeGetTime();
std::uint32_t timeBeginPeriod(std::uint32_t periodMs);
std::uint32_t timeEndPeriod(std::uint32_t periodMs);
// Begun minus ended period requests.
std::int32_t TimerPeriodRequests();

}  // namespace platform
