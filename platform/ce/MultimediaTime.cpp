#include "platform/ce/MultimediaTime.h"

#include <atomic>

#include "platform/ce/Clock.h"

namespace platform {

namespace {
std::atomic<std::int32_t> periodRequests{0};
}

std::uint32_t timeGetTime() { return GetTickCount(); }

std::uint32_t timeBeginPeriod(std::uint32_t) {
  ++periodRequests;
  return TIMERR_NOERROR;
}

std::uint32_t timeEndPeriod(std::uint32_t) {
  --periodRequests;
  return TIMERR_NOERROR;
}

std::int32_t TimerPeriodRequests() { return periodRequests; }

}  // namespace platform
