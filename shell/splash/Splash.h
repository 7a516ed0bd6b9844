#pragma once
// The start picture in a plain window of its own class, independent of the form library, shown
// while the settings and the main window are being prepared and removed for good by the first
// CloseSplash (the start message, a dialog or a message box). The shell's services route
// foundation's ShowSplash and CloseSplash here.
#include "platform/win/Handles.h"

namespace shell {

// Registers the window class "SplashWindow1" with the splash's procedure, replacing a class of
// that name with another procedure. Runs at program start; again does no harm.
void RegisterSplashClass();
// Shows "SPLASH1.png" of the program folder centred on the screen above every other window;
// nothing once CloseSplash has run, while it is shown, or without a readable picture.
void ShowSplash();
// Removes the splash for good; harmless any number of times and without a splash.
void CloseSplash();

// The splash window; 0 while none is shown.
platform::HWND SplashWindow();
// Back to the start: no splash, never closed (tests).
void ResetSplash();

}  // namespace shell
