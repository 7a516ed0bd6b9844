/*
 * Turns a caught exception into a report: the installed service gets it, and the debug output
 * takes over when there is no service or the service throws.
 */
#include "platform/win/ExceptionRouting.h"

#include <memory>

#include "platform/ce/DebugOutput.h"
#include "platform/win/WinServices.h"

namespace platform {

namespace {

void ReportToDebugOutput(std::exception_ptr exception) noexcept {
  try {
    OutputDebugString("Exception: " + ExceptionText(exception) + "\r\n");
  } catch (...) {
  }
}

}  // namespace

std::string ExceptionText(std::exception_ptr exception) {
  try {
    // Rethrowing a null pointer is undefined, so null skips to the fallback text.
    if (exception) std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}

void HandleException(std::exception_ptr exception) noexcept {
  std::shared_ptr<const TWinServices> services;
  try {
    // The shared pointer keeps the services alive while the handler runs.
    services = WinServices();
  } catch (...) {
  }
  if (!services || !services->Exceptions) {
    ReportToDebugOutput(exception);
    return;
  }
  try {
    services->Exceptions(exception);
  } catch (...) {
    ReportToDebugOutput(exception);
    ReportToDebugOutput(std::current_exception());
  }
}

}  // namespace platform
