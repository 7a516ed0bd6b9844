#pragma once
// Integer stand-ins for the window system's handle and parameter types.
#include <cstdint>

namespace platform {

// A window handle; 0 is no window. Handles are never reused within a process, so a
// stale handle can only miss, never reach a newer window.
using HWND = std::uintptr_t;
using UINT = std::uint32_t;
// Wide enough to carry an address, as the program passes objects in lParam.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

}  // namespace platform
