#pragma once
// What the model layers need of the main window: its handle, which receives every notice
// they send or post. The shell sets it when the main window exists.
#include "Handles.h"

platform::HWND MainWindowHandle();
void SetMainWindowHandle(platform::HWND Handle);
