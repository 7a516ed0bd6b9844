#pragma once
// Where exceptions go that no handler caught: the queue's dispatch and the event loop catch
// them and hand them here, so that none crosses a message dispatch or an event-loop frame. The
// handler is the Exceptions service of the installed TWinServices (WinServices.h).
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace platform {

// Hands the exception to the installed handler; without one (or when the handler itself
// throws) its text goes to the debug output. Never throws.
void HandleException(std::exception_ptr exception) noexcept;

// The text of an exception for a report: its message, or a note that it had none.
std::string ExceptionText(std::exception_ptr exception);

// Runs f where no exception may pass (a Qt slot, a paint event, a message dispatch): what it
// throws goes to HandleException. Whether f returned normally.
template <class F>
bool Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

}  // namespace platform
