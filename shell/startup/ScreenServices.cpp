#include "shell/startup/ScreenServices.h"

#include <QCoreApplication>

#include "platform/lcl/Forms.h"
#include "platform/win/qt/InputState.h"
#include "shell/splash/Splash.h"

void AddScreenServices(TShellServices& Services) {
  Services.KeyState = [](int virtualKey) { return platform::GetAsyncKeyState(virtualKey) != 0; };
  Services.PrimaryButton = [] { return platform::PrimaryButtonDown(); };
  Services.EventLoop = [] { QCoreApplication::processEvents(); };
  Services.FlushInput = [] { platform::FlushQueuedInput(); };
  Services.ShowSplash = [] { shell::ShowSplash(); };
  Services.CloseSplash = [] { shell::CloseSplash(); };
  Services.ScreenCursor = [](int32_t cursor) { Screen->SetCursor(cursor); };
}
