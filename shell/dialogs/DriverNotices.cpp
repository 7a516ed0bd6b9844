#include "shell/dialogs/DriverNotices.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <exception>
#include <string>

#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"
#include "platform/ce/DebugOutput.h"
#include "platform/win/Window.h"
#include "platform/win/qt/ScreenWindows.h"
#include "shell/dialogs/MessageBoxes.h"
#include "shell/utilities/WindowServices.h"

namespace shell {

namespace {
bool gShowing = false;
}  // namespace

bool DriverMessageShowing() { return gShowing; }

namespace {

constexpr uint16_t kNotice = 0x4000;
constexpr uint16_t kStatus = 0x8000;
constexpr uint16_t kStop = 0x1000;
// The longest text argument read from a driver.
constexpr std::size_t kMaxArgument = 4096;

// The window notices from other threads wait for; made once on the user-interface thread.
platform::Window*& noticeWindow() {
  static platform::Window* window = nullptr;
  return window;
}

bool OnUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// The numbered text, or the number itself when it names no text.
std::string NumberedText(int32_t number, int32_t shownNumber) {
  if (number < 1 || number > 65535) return IntToText(shownNumber);
  return Lstr(static_cast<uint16_t>(number));
}

// The zero-ended text behind the pointer that Data points to; empty for nil, at most 4 KiB.
std::string ArgumentOf(void* data) {
  if (!data) return {};
  const char* text = *static_cast<const char* const*>(data);
  if (!text) return {};
  return std::string(text, strnlen(text, kMaxArgument));
}

void RepaintMainWindow() {
  const platform::HWND main = MainWindowHandle();
  if (!main) return;
  platform::InvalidateRect(main);
  platform::UpdateWindow(main);
}

void Stop() {
  if (const auto services = WindowServices(); services->DriverStop) {
    services->DriverStop();
  } else {
    SetStopRequested(true);
  }
}

int16_t Show(int16_t code, int16_t kind, uint16_t flags, const std::string& argument) {
  int16_t result = 1;
  if (code == 0) {
    if (flags & kStatus) {
      SetStatusText({});
    } else if (flags & kNotice) {
      CloseNonModalMessage();
      RepaintMainWindow();
    }
  } else {
    std::string text = NumberedText(1199 + int32_t{code}, code);
    if (text.find('%') != std::string::npos) text = FormatText(text, argument);
    const std::string caption = NumberedText(1249 + int32_t{kind}, kind);
    if (flags & kNotice) {
      NonModalMessageBox(0, text, caption, flags | MessageFlags::OnTop);
    } else if (flags & kStatus) {
      SetStatusText(text);
    } else {
      gShowing = true;
      struct Done {
        ~Done() { gShowing = false; }
      } done;
      result = static_cast<int16_t>(::MessageBox(0, text, caption, flags));
      RepaintMainWindow();
      RefreshNonModalMessage();
    }
  }
  if (flags & kStop) Stop();
  return result;
}

}  // namespace

void ResetDriverNotices() {
  gShowing = false;
}

void PrepareDriverNotices() {
  if (!noticeWindow()) noticeWindow() = new platform::Window;
}

int16_t DriverMessageHandler(int16_t Code, int16_t Kind, uint16_t Flags, void* Data) {
  try {
    // The data lives only during the call: its text is taken now.
    std::string argument = ArgumentOf(Data);
    if (!OnUserInterfaceThread()) {
      platform::Window* window = noticeWindow();
      if (!window || !platform::PostCall(window->Handle(), [=] {
            try {
              Show(Code, Kind, Flags, argument);
            } catch (...) {
              platform::OutputDebugString("Driver notice: the notice could not be shown\r\n");
            }
          })) {
        platform::OutputDebugString("Driver notice " + IntToText(Code) + " from another thread dropped\r\n");
      }
      return 1;
    }
    return Show(Code, Kind, Flags, argument);
  } catch (...) {
    platform::OutputDebugString("Driver notice " + IntToText(Code) + " could not be shown\r\n");
    return 0;
  }
}

}  // namespace shell
