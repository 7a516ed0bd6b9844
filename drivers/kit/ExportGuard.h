#pragma once
// No exception leaves an export: each body runs through Guarded, which gives the export's
// neutral answer instead, after a box where the export shows one.
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "drivers/kit/Notices.h"
#include "platform/ce/DebugOutput.h"

namespace driverkit {

namespace detail {
inline void ReportEscaped(const char* routine) noexcept {
  try {
    platform::OutputDebugString(std::string(routine) + ": " + CurrentExceptionText());
  } catch (...) {
  }
}
}  // namespace detail

// The body's answer, or `neutral` when it throws (a debug line names the export).
template <class Result, class Body>
Result Guarded(const char* routine, Result neutral, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    detail::ReportEscaped(routine);
  }
  return neutral;
}

template <class Body>
void Guarded(const char* routine, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    detail::ReportEscaped(routine);
  }
}

// As Guarded, showing the box (text, caption) for an exception.
template <class Result, class Body>
Result GuardedWithBox(const char* text, const char* caption, Result neutral, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    ExceptionBox(text, caption);
  }
  return neutral;
}

}  // namespace driverkit
