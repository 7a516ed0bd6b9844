#include "MainWindowServices.h"

#include <atomic>

namespace {
std::atomic<platform::HWND> gMainWindow{0};
TMessageBoxHandler gMessageBox;
}  // namespace

platform::HWND MainWindowHandle() { return gMainWindow; }
void SetMainWindowHandle(platform::HWND Handle) { gMainWindow = Handle; }

int MessageBox(platform::HWND Owner, const std::string& Text, const std::string& Caption, uint32_t Flags) {
  if (!gMessageBox) return 0;
  return gMessageBox(Owner, Text, Caption, Flags);
}

void SetMessageBoxHandler(TMessageBoxHandler Handler) { gMessageBox = std::move(Handler); }

namespace {
TShowMessageHandler gShowMessage;
}  // namespace

void ShowMessage(const std::string& Text) {
  if (gShowMessage) gShowMessage(Text);
}

void SetShowMessageHandler(TShowMessageHandler Handler) { gShowMessage = std::move(Handler); }
