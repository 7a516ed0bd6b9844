#include "MainWindowServices.h"

#include <atomic>

namespace {
std::atomic<platform::HWND> gMainWindow{0};
}

platform::HWND MainWindowHandle() { return gMainWindow; }
void SetMainWindowHandle(platform::HWND Handle) { gMainWindow = Handle; }
