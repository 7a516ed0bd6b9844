#include "shell/splash/Splash.h"

#include <QImage>

#include "platform/ce/DevicePaths.h"
#include "platform/gdi/Canvas.h"
#include "platform/win/Messages.h"
#include "platform/win/qt/DeviceScreen.h"
#include "platform/win/qt/ScreenWindows.h"

namespace shell {

namespace {

constexpr const char* kClassName = "SplashWindow1";

platform::HWND splashWindow = 0;
platform::HBITMAP splashPicture = 0;
bool closed = false;

platform::LRESULT SplashProc(platform::HWND hwnd, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg != platform::WM_PAINT) return platform::DefWindowProc(hwnd, msg, wParam, lParam);
  platform::PAINTSTRUCT paint;
  const platform::HDC dc = platform::BeginPaint(hwnd, paint);
  const QImage* picture = platform::BitmapImage(splashPicture);
  if (platform::Canvas* canvas = platform::CanvasFromHandle(dc); canvas && picture) canvas->DrawImage(0, 0, *picture);
  platform::EndPaint(hwnd, paint);
  return 0;
}

// At program start, as the unit's initialisation.
const bool registered = (RegisterSplashClass(), true);

}  // namespace

void RegisterSplashClass() {
  platform::WNDCLASS existing;
  if (platform::GetClassInfo(kClassName, existing)) {
    if (existing.lpfnWndProc == &SplashProc) return;
    platform::UnregisterClass(kClassName);
  }
  platform::WNDCLASS windowClass;
  windowClass.lpfnWndProc = &SplashProc;
  windowClass.lpszClassName = kClassName;
  platform::RegisterClass(windowClass);
}

void ShowSplash() {
  if (closed || splashWindow != 0) return;
  QImage picture;
  try {
    const std::filesystem::path file = platform::HostPath(platform::ProgramDevicePath() + "\\SPLASH1.png");
    if (!picture.load(QString::fromStdString(file.string()), "PNG")) return;
  } catch (const std::exception&) {
    return;
  }
  splashPicture = platform::CreateBitmapFromImage(picture);
  if (!splashPicture) return;
  splashWindow = platform::CreateWindowEx(platform::WS_EX_TOOLWINDOW, kClassName, "", platform::WS_POPUP, 0, 0,
                                          picture.width(), picture.height(), 0);
  if (splashWindow == 0) {
    platform::DeleteObject(splashPicture);
    splashPicture = 0;
    return;
  }
  const int left = (platform::DeviceScreen::Width - picture.width()) / 2;
  const int top = (platform::DeviceScreen::Height - picture.height()) / 2;
  platform::SetWindowPos(splashWindow, platform::HWND_TOPMOST, left, top, picture.width(), picture.height(),
                         platform::SWP_SHOWWINDOW);
  // Above the input panel too: the device's splash is the topmost of all.
  platform::SetWindowBand(splashWindow, platform::Band::Splash);
  platform::UpdateWindow(splashWindow);
}

void CloseSplash() {
  closed = true;
  if (splashWindow == 0) return;
  platform::DestroyWindow(splashWindow);
  splashWindow = 0;
  platform::DeleteObject(splashPicture);
  splashPicture = 0;
}

platform::HWND SplashWindow() { return splashWindow; }

void ResetSplash() {
  CloseSplash();
  closed = false;
}

}  // namespace shell
