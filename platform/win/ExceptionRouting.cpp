#include "platform/win/ExceptionRouting.h"

#include <memory>
#include <mutex>
#include <utility>

#include "platform/ce/DebugOutput.h"

namespace platform {

namespace {

std::mutex handlerMutex;
std::shared_ptr<const ExceptionHandler>& installed() {
  static auto* handler = new std::shared_ptr<const ExceptionHandler>;
  return *handler;
}

void ReportToDebugOutput(std::exception_ptr exception) noexcept {
  try {
    OutputDebugString("Exception: " + ExceptionText(exception) + "\r\n");
  } catch (...) {
  }
}

}  // namespace

std::string ExceptionText(std::exception_ptr exception) {
  try {
    if (exception) std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}

void HandleException(std::exception_ptr exception) noexcept {
  std::shared_ptr<const ExceptionHandler> handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = installed();
  }
  if (!handler || !*handler) {
    ReportToDebugOutput(exception);
    return;
  }
  try {
    (*handler)(exception);
  } catch (...) {
    ReportToDebugOutput(exception);
    ReportToDebugOutput(std::current_exception());
  }
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) {
  auto next = handler ? std::make_shared<const ExceptionHandler>(std::move(handler)) : nullptr;
  std::lock_guard lock(handlerMutex);
  std::swap(installed(), next);
  return next ? *next : ExceptionHandler();
}

}  // namespace platform
