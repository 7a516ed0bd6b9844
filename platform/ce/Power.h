#pragma once
// The device's power services. The idle timer is the system's count-down to sleep and to the
// backlight going off; here a reset is only counted, so that callers can be checked.
#include <cstdint>

namespace platform {

// Restarts the system's idle count-down. Thread-safe.
void SystemIdleTimerReset();
// How often the idle timer was reset in this process.
std::uint64_t IdleTimerResetCount();

}  // namespace platform
