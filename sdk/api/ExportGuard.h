#pragma once
// No exception leaves an export: each export runs its body through Guarded, which reports an
// escaping exception on the debug output and gives the export's failure value instead.
// Guarded also serialises the exports: a run may be stopped from another thread than the one
// that reads it. The library's mutex comes before the board's locks, never after them.
#include <exception>
#include <mutex>
#include <string_view>

namespace bexil {

void ReportInternalError(std::string_view routine, std::string_view what) noexcept;

// Recursive: an export's body may call another export.
std::recursive_mutex& LibraryMutex();

template <class Result, class Body>
Result Guarded(std::string_view routine, Result failure, Body&& body) noexcept {
  try {
    std::lock_guard lock(LibraryMutex());
    return body();
  } catch (const std::exception& e) {
    ReportInternalError(routine, e.what());
  } catch (...) {
    ReportInternalError(routine, "unknown exception");
  }
  return failure;
}

// The exports that need a context fail without one: result 0 and last error 8.
bool RequireContext();

}  // namespace bexil
