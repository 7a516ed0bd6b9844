#pragma once
// Modal loops: a nested event loop for a frame's window until it ends the loop. While it runs,
// input is dropped unless it goes to the modal frame, to a pop-up (combo drop-downs, menus) or
// to the input panel (InputState.h). Loops nest; the innermost frame is the modal one.
//
// User-interface thread only.
#include <functional>

#include "platform/win/Handles.h"

namespace platform {

// Runs until EndModalLoop for the window, or until the window or its widget goes (answer 0).
int RunModalLoop(HWND hwnd);
// Ends the window's loop with the result; an outer loop ends once the inner ones have. False
// when the window runs no loop.
bool EndModalLoop(HWND hwnd, int result);
// The innermost modal window; 0 outside every loop.
HWND ModalWindow();
int ModalDepth();

// Test hook: the next loop calls the script once it runs, with the modal window; the script
// taps, types or ends the loop.
void ScriptNextModalLoop(std::function<void(HWND hwnd)> script);

}  // namespace platform
