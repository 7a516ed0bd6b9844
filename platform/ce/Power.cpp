#include "platform/ce/Power.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<std::uint64_t> idleResets{0};
}  // namespace

void SystemIdleTimerReset() { idleResets.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t IdleTimerResetCount() { return idleResets.load(std::memory_order_relaxed); }

}  // namespace platform
