#include "platform/win/WinState.h"

#include "platform/win/WinServices.h"
#include "platform/win/Window.h"

namespace platform {

void ResetWinState() {
  ClearPostedMessages();
  InstallWinServices({});
}

}  // namespace platform
