#pragma once
// Window timers on the current clock (platform/ce/Clock.h), so that tests run them in virtual
// time. A timer fires by posting WM_TIMER (wParam its id, lParam 0) to its window, from the
// clock's thread; at most one of its WM_TIMER messages waits in the queue at a time, so a busy
// window misses ticks instead of piling them up. Thread-safe.
#include <cstdint>

#include "platform/win/Handles.h"

namespace platform {

// Shorter intervals are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts the timer, or restarts it with the new interval when the window has one of that id.
// Answers the id; 0 when the window is gone or id is 0.
WPARAM SetTimer(HWND hwnd, WPARAM id, UINT elapse);
// A WM_TIMER of the timer that is still queued is dropped unseen. False when there is none.
bool KillTimer(HWND hwnd, WPARAM id);
// Every timer of the window; its destruction does this.
void KillWindowTimers(HWND hwnd);

}  // namespace platform
