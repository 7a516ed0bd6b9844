#include "platform/ce/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/ce/DebugOutput.h"

namespace platform {

namespace {

std::atomic<Clock*> installedClock{nullptr};

constexpr std::uint32_t MaxClockRate = 1000;

RealClock& DefaultClock() {
  static RealClock clock(ClockRateSetting(std::getenv("KESTO_CLOCK_RATE")));
  return clock;
}

// An exception must not end the timer thread, nor the advancing caller's loop.
void RunCallback(const std::function<void()>& callback) {
  try {
    callback();
  } catch (const std::exception& e) {
    OutputDebugString(std::string("Timer callback failed: ") + e.what() + "\r\n");
  } catch (...) {
    OutputDebugString("Timer callback failed\r\n");
  }
}

}  // namespace

RealClock::~RealClock() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::uint64_t RealClock::Microseconds() {
  return static_cast<std::uint64_t>(
             std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count()) *
         rate_;
}

std::chrono::microseconds RealClock::SteadyDuration(std::uint32_t milliseconds) const {
  return std::chrono::microseconds(std::uint64_t{milliseconds} * 1000 / rate_);
}

void RealClock::Sleep(std::uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(SteadyDuration(milliseconds));
  }
}

TimerId RealClock::StartTimer(std::uint32_t delay, std::function<void()> callback) {
  const TimePoint due = std::chrono::steady_clock::now() + SteadyDuration(delay);
  std::lock_guard lock(mutex_);
  if (stopping_) return 0;
  const TimerId id = nextId_++;
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  due_.emplace(id, due);
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
  return id;
}

bool RealClock::CancelTimer(TimerId id) {
  std::unique_lock lock(mutex_);
  if (auto it = due_.find(id); it != due_.end()) {
    timers_.erase(std::make_pair(it->second, id));
    due_.erase(it);
    return true;
  }
  if (running_ == id && std::this_thread::get_id() != thread_.get_id())
    finished_.wait(lock, [&] { return running_ != id; });
  return false;
}

void RealClock::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (timers_.empty()) {
      changed_.wait(lock);
      continue;
    }
    auto first = timers_.begin();
    // A copy: the entry may be cancelled while this waits.
    const TimePoint due = first->first.first;
    if (due > std::chrono::steady_clock::now()) {
      changed_.wait_until(lock, due);
      continue;
    }
    const TimerId id = first->first.second;
    std::function<void()> callback = std::move(first->second);
    timers_.erase(first);
    due_.erase(id);
    running_ = id;
    lock.unlock();
    RunCallback(callback);
    lock.lock();
    running_ = 0;
    finished_.notify_all();
  }
}

std::uint64_t VirtualClock::Microseconds() {
  std::lock_guard lock(mutex_);
  return now_;
}

TimerId VirtualClock::StartTimer(std::uint32_t delay, std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  const std::uint64_t due = now_ + std::uint64_t{delay} * 1000;
  timers_.emplace(std::make_pair(due, id), std::move(callback));
  due_.emplace(id, due);
  return id;
}

bool VirtualClock::CancelTimer(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = due_.find(id);
  if (it == due_.end()) return false;
  timers_.erase(std::make_pair(it->second, id));
  due_.erase(it);
  return true;
}

bool VirtualClock::FireNextTimer(std::uint64_t limitMicroseconds) {
  std::function<void()> callback;
  {
    std::lock_guard lock(mutex_);
    auto first = timers_.begin();
    if (first == timers_.end() || first->first.first > limitMicroseconds) return false;
    now_ = std::max(now_, first->first.first);
    callback = std::move(first->second);
    due_.erase(first->first.second);
    timers_.erase(first);
  }
  RunCallback(callback);
  return true;
}

void VirtualClock::AdvanceTo(std::uint64_t microseconds) {
  while (FireNextTimer(microseconds)) {
  }
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, microseconds);
}

void VirtualClock::Advance(std::uint32_t milliseconds) {
  AdvanceTo(Microseconds() + std::uint64_t{milliseconds} * 1000);
}

std::uint32_t ClockRateSetting(const char* text) {
  if (!text || *text == 0) return 1;
  std::uint32_t rate = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || rate > MaxClockRate) return 1;
    rate = rate * 10 + static_cast<std::uint32_t>(*c - '0');
  }
  return rate >= 1 && rate <= MaxClockRate ? rate : 1;
}

Clock& CurrentClock() {
  Clock* clock = installedClock.load();
  return clock ? *clock : DefaultClock();
}

ScopedClock::ScopedClock(Clock& clock) : previous_(installedClock.exchange(&clock)) {}

ScopedClock::~ScopedClock() { installedClock.store(previous_); }

std::uint32_t GetTickCount() { return CurrentClock().TickCount(); }

std::uint64_t MonotonicMicroseconds() { return CurrentClock().Microseconds(); }

void Sleep(std::uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

}  // namespace platform
