#pragma once
// One injectable clock for tick counts, sleeps, waits and timers, so that tests run timed
// behaviour in virtual time. The real clock is the default.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

constexpr std::uint32_t INFINITE = 0xFFFFFFFF;

// 0 is never a timer.
using TimerId = std::uint64_t;

class Clock {
public:
  virtual ~Clock() = default;

  // Monotonic; its zero is arbitrary.
  virtual std::uint64_t Microseconds() = 0;
  // Milliseconds in 32 bits; wraps after about 49.7 days, so compare by difference.
  std::uint32_t TickCount() { return static_cast<std::uint32_t>(Microseconds() / 1000); }
  virtual void Sleep(std::uint32_t milliseconds) = 0;

  // A one-shot timer: the callback runs once, `delay` milliseconds from now.
  virtual TimerId StartTimer(std::uint32_t delay, std::function<void()> callback) = 0;
  // True when the timer was still pending and now never fires. On the real clock a callback
  // that is running meanwhile is waited for, unless it is the caller.
  virtual bool CancelTimer(TimerId id) = 0;
};

// Steady time; timer callbacks run on one timer thread of the clock. A rate above 1 runs the
// clock that many times faster than steady time: its microseconds, sleeps, timers and the waits
// of events on it.
class RealClock final : public Clock {
public:
  explicit RealClock(std::uint32_t rate = 1) : rate_(rate < 1 ? 1 : rate) {}
  ~RealClock() override;

  // The steady time that `milliseconds` of this clock take.
  std::chrono::microseconds SteadyDuration(std::uint32_t milliseconds) const;

  std::uint64_t Microseconds() override;
  void Sleep(std::uint32_t milliseconds) override;
  TimerId StartTimer(std::uint32_t delay, std::function<void()> callback) override;
  bool CancelTimer(TimerId id) override;

private:
  using TimePoint = std::chrono::steady_clock::time_point;
  void Run();

  const std::uint32_t rate_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable finished_;
  std::map<std::pair<TimePoint, TimerId>, std::function<void()>> timers_;
  std::map<TimerId, TimePoint> due_;
  TimerId nextId_ = 1;
  TimerId running_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// Time moves only when told: by Advance, by Sleep (which advances instead of blocking) and by
// waits on events. Due timers fire in due order (in start order at equal times) on the thread
// that moves the time.
class VirtualClock final : public Clock {
public:
  explicit VirtualClock(std::uint64_t startMicroseconds = 0) : now_(startMicroseconds) {}

  std::uint64_t Microseconds() override;
  void Sleep(std::uint32_t milliseconds) override { Advance(milliseconds); }
  TimerId StartTimer(std::uint32_t delay, std::function<void()> callback) override;
  bool CancelTimer(TimerId id) override;

  void Advance(std::uint32_t milliseconds);
  // Fires every timer due by then and leaves the time there (never moving it back).
  void AdvanceTo(std::uint64_t microseconds);
  // Fires the earliest timer when it is due by `limit`, moving the time to it; false when
  // there is none (the time stays).
  bool FireNextTimer(std::uint64_t limitMicroseconds);

private:
  std::mutex mutex_;
  std::uint64_t now_;
  std::map<std::pair<std::uint64_t, TimerId>, std::function<void()>> timers_;
  std::map<TimerId, std::uint64_t> due_;
  TimerId nextId_ = 1;
};

// The installed clock, else the real one; KESTO_CLOCK_RATE (a whole number, 1 when unset or
// not valid) is the real clock's rate.
Clock& CurrentClock();
// The rate that a value of KESTO_CLOCK_RATE gives (null: unset).
std::uint32_t ClockRateSetting(const char* text);

// Installs a clock for its lifetime (tests); the previous one comes back afterwards.
class ScopedClock {
public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

private:
  Clock* previous_;
};

// The current clock's tick count, microseconds and sleep.
std::uint32_t GetTickCount();
std::uint64_t MonotonicMicroseconds();
void Sleep(std::uint32_t milliseconds);

}  // namespace platform
