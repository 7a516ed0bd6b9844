#include "data/measurement/UserBreak.h"

#include "foundation/services/MainWindowServices.h"
#include "foundation/services/RunFlags.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace {
constexpr int VK_ESCAPE = 27;

void DropQueued(platform::UINT First, platform::UINT Last) {
  platform::MSG msg;
  while (platform::PeekMessage(msg, 0, First, Last, platform::PM_REMOVE)) {
  }
}
}  // namespace

bool UserBreakRequested() {
  if (!StopRequested()) {
    if (AsyncKeyDown(VK_ESCAPE)) {
      SetStopRequested(true);
    } else if (QuickRun() && PrimaryMouseButtonDown()) {
      SetStopRequested(StopOnClick());
    }
  }
  return StopRequested();
}

void PollMessagesAndBreak() {
  if (!QuickRun()) {
    ProcessMessages();
    UserBreakRequested();
    return;
  }
  platform::MSG msg;
  if (platform::PeekMessage(msg, 0, platform::WM_COPYDATA, platform::WM_COPYDATA, platform::PM_REMOVE))
    platform::DispatchMessage(msg);
}

void FlushInputMessages() {
  DropQueued(platform::WM_MOUSEFIRST, platform::WM_MOUSELAST);
  DropQueued(platform::WM_KEYFIRST, platform::WM_KEYLAST);
  DropQueued(platform::WM_NCMOUSEFIRST, platform::WM_NCMOUSELAST);
  if (const auto services = ShellServices(); services->FlushInput) services->FlushInput();
}
