#include "platform/win/Timers.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace platform {

namespace {

struct TimerState {
  HWND hwnd = 0;
  WPARAM id = 0;
  UINT elapse = 0;
  Clock* clock = nullptr;
  std::mutex mutex;
  TimerId clockTimer = 0;
  bool alive = true;
  // The serial of the queued WM_TIMER; 0 when none is queued.
  std::uint64_t pending = 0;
  std::uint64_t lastSerial = 0;
};

// Clears the pending mark when its queued message goes, dispatched or dropped, unless a newer
// message has taken its place meanwhile.
struct PendingMark {
  PendingMark(std::shared_ptr<TimerState> s, std::uint64_t serial) : state(std::move(s)), serial(serial) {}
  ~PendingMark() { Clear(); }
  void Clear() {
    std::lock_guard lock(state->mutex);
    if (state->pending == serial) state->pending = 0;
  }
  std::shared_ptr<TimerState> state;
  std::uint64_t serial;
};

struct Timers {
  std::mutex mutex;
  std::map<std::pair<HWND, WPARAM>, std::shared_ptr<TimerState>> active;
};

Timers& timers() {
  // Never destroyed: windows with static lifetime may kill their timers late.
  static Timers* t = new Timers;
  return *t;
}

void Arm(const std::shared_ptr<TimerState>& state);

void Fire(const std::weak_ptr<TimerState>& weak) {
  std::shared_ptr<TimerState> state = weak.lock();
  if (!state) return;
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(state->mutex);
    if (!state->alive) return;
    if (state->pending == 0) serial = state->pending = ++state->lastSerial;
  }
  if (serial != 0) {
    auto mark = std::make_shared<PendingMark>(state, serial);
    const bool queued = PostCall(state->hwnd, WM_TIMER, state->id, [mark] {
      mark->Clear();
      TimerState& s = *mark->state;
      {
        std::lock_guard lock(s.mutex);
        if (!s.alive) return;
      }
      SendMessage(s.hwnd, WM_TIMER, s.id, 0);
    });
    // A refused post has freed its closure, and with it the mark, already.
    if (!queued) return;
  }
  Arm(state);
}

void Arm(const std::shared_ptr<TimerState>& state) {
  std::weak_ptr<TimerState> weak = state;
  std::lock_guard lock(state->mutex);
  if (!state->alive) return;
  state->clockTimer = state->clock->StartTimer(state->elapse, [weak] { Fire(weak); });
}

void Stop(const std::shared_ptr<TimerState>& state) {
  TimerId clockTimer;
  {
    std::lock_guard lock(state->mutex);
    state->alive = false;
    clockTimer = state->clockTimer;
  }
  state->clock->CancelTimer(clockTimer);
}

}  // namespace

WPARAM SetTimer(HWND hwnd, WPARAM id, UINT elapse) {
  if (id == 0 || !IsWindow(hwnd)) return 0;
  auto state = std::make_shared<TimerState>();
  state->hwnd = hwnd;
  state->id = id;
  state->elapse = elapse < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : elapse;
  state->clock = &CurrentClock();
  std::shared_ptr<TimerState> old;
  {
    Timers& t = timers();
    std::lock_guard lock(t.mutex);
    auto& slot = t.active[{hwnd, id}];
    old = std::move(slot);
    slot = state;
  }
  if (old) Stop(old);
  Arm(state);
  return id;
}

bool KillTimer(HWND hwnd, WPARAM id) {
  std::shared_ptr<TimerState> state;
  {
    Timers& t = timers();
    std::lock_guard lock(t.mutex);
    auto it = t.active.find({hwnd, id});
    if (it == t.active.end()) return false;
    state = std::move(it->second);
    t.active.erase(it);
  }
  Stop(state);
  return true;
}

void KillWindowTimers(HWND hwnd) {
  std::vector<std::shared_ptr<TimerState>> stopped;
  {
    Timers& t = timers();
    std::lock_guard lock(t.mutex);
    for (auto it = t.active.lower_bound({hwnd, 0}); it != t.active.end() && it->first.first == hwnd;) {
      stopped.push_back(std::move(it->second));
      it = t.active.erase(it);
    }
  }
  for (auto& state : stopped) Stop(state);
}

}  // namespace platform
