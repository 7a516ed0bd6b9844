#pragma once
// The window that holds the stylus: it gets the stylus's moves and its release wherever they
// happen (the press's own grab delivers them), and WM_CAPTURECHANGED when it loses the hold,
// to another window, by ReleaseCapture, or because a modal loop starts.
//
// User-interface thread only.
#include "platform/win/Handles.h"

namespace platform {

constexpr UINT WM_CAPTURECHANGED = 0x0215;

// Answers the window that held it before (0: none). The old holder gets WM_CAPTURECHANGED
// with lParam the new one.
HWND SetCapture(HWND hwnd);
// The holder gets WM_CAPTURECHANGED with lParam 0; false when no window held it.
bool ReleaseCapture();
// 0 when no window holds it, or the holder is gone.
HWND GetCapture();

}  // namespace platform
