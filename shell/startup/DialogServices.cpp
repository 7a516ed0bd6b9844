#include "shell/startup/DialogServices.h"

#include "shell/dialogs/DriverNotices.h"
#include "shell/dialogs/MessageBoxes.h"

void AddDialogServices(TShellServices& Services) {
  shell::PrepareDriverNotices();
  Services.MessageBox = [](platform::HWND owner, const std::string& text, const std::string& caption, uint32_t flags) {
    return shell::MessageBox(owner, text, caption, flags);
  };
  Services.ShowMessage = [](const std::string& text) { shell::ShowMessage(text); };
  Services.DriverMessage = &shell::DriverMessageHandler;
}
