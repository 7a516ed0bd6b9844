#include "platform/win/qt/Capture.h"

#include "platform/win/Window.h"

namespace platform {

namespace {
HWND& holder() {
  static HWND h = 0;
  return h;
}
}  // namespace

HWND SetCapture(HWND hwnd) {
  const HWND previous = GetCapture();
  holder() = IsWindow(hwnd) ? hwnd : 0;
  if (previous && previous != holder())
    SendMessage(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(holder()));
  return previous;
}

bool ReleaseCapture() {
  const HWND previous = GetCapture();
  holder() = 0;
  if (!previous) return false;
  SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  if (holder() && !IsWindow(holder())) holder() = 0;
  return holder();
}

}  // namespace platform
