#include "platform/rtl/Beep.h"

#include <mutex>
#include <utility>

namespace {
std::mutex gMutex;
std::function<void(unsigned)> gHandler;
}  // namespace

void MessageBeep(unsigned type) {
  std::function<void(unsigned)> handler;
  {
    std::lock_guard lock(gMutex);
    handler = gHandler;
  }
  if (handler) handler(type);
}

std::function<void(unsigned)> SetBeepHandler(std::function<void(unsigned)> handler) {
  std::lock_guard lock(gMutex);
  return std::exchange(gHandler, std::move(handler));
}
