#include "platform/gdi/DeviceContext.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::map<HDC, DeviceContext*>& Registry() {
  static std::map<HDC, DeviceContext*> r;
  return r;
}

// Handles are never reused, so a stale one can only miss.
HDC gNextHandle = 0x100;

}  // namespace

int ScreenPixelsPerInchY() {
  if (!QGuiApplication::instance()) return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

DeviceContext::DeviceContext(int pixelsPerInchY) : pixelsPerInchY_(pixelsPerInchY) {
  std::lock_guard lock(RegistryMutex());
  handle_ = gNextHandle++;
  Registry()[handle_] = this;
}

DeviceContext::DeviceContext(ScreenTag) : handle_(0), pixelsPerInchY_(0) {}

DeviceContext::~DeviceContext() {
  if (handle_ == 0) return;
  std::lock_guard lock(RegistryMutex());
  Registry().erase(handle_);
}

int DeviceContext::PixelsPerInchY() const { return pixelsPerInchY_ > 0 ? pixelsPerInchY_ : ScreenPixelsPerInchY(); }

HFONT DeviceContext::SelectFont(HFONT font) {
  const HFONT previous = font_;
  font_ = font;
  return previous;
}

DeviceContext& DeviceContext::Screen() {
  static DeviceContext screen{ScreenTag{}};
  return screen;
}

DeviceContext* DeviceContext::FromHandle(HDC dc) {
  if (dc == 0) return &Screen();
  std::lock_guard lock(RegistryMutex());
  const auto it = Registry().find(dc);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace platform
