#pragma once
// Runs a clean-up when the scope is left, by its end or by an exception. Dismiss() keeps it
// from running: a clean-up that only a failure needs is dismissed once the work has succeeded.
// The clean-up runs in a destructor, so it must not throw.
#include <utility>

template <class F>
class TScopeExit {
public:
  explicit TScopeExit(F action) : action_(std::move(action)) {}
  ~TScopeExit() {
    if (active_) action_();
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

  void Dismiss() { active_ = false; }

private:
  F action_;
  bool active_ = true;
};
