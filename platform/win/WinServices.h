#pragma once
// What the window and message core needs of the layers above it, one member per service. The
// event loop (platform/win/qt) installs the record, a test installs its own; installed whole, an
// empty member is a service that is not there, and the function that calls it answers as its
// comment says.
#include <functional>
#include <memory>

namespace platform {

struct TWinServices {
  // Called once for every message or call queued, on the posting thread, after it is queued
  // (Window.h, PostMessage, PostCall): lets an event loop know that it has a drain to do.
  std::function<void()> PostHook;
};

// Replaces the installed services whole; an empty record removes them all.
void InstallWinServices(TWinServices Services);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TWinServices> WinServices();

}  // namespace platform
