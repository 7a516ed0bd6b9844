#pragma once
// What the window and message core needs of the layers above it, one member per service. The
// event loop (platform/win/qt) and the application object (platform/lcl) each change their own
// members, a test installs its own record; an empty member is a service that is not there, and
// the function that calls it answers as its comment says.
#include <exception>
#include <functional>
#include <memory>

namespace platform {

struct TWinServices {
  // Called once for every message or call queued, on the posting thread, after it is queued
  // (Window.h, PostMessage, PostCall): lets an event loop know that it has a drain to do.
  std::function<void()> PostHook = {};
  // Where exceptions go that no handler caught (ExceptionRouting.h, HandleException): without it
  // their text goes to the debug output.
  std::function<void(std::exception_ptr)> Exceptions = {};
};

// Replaces the installed services whole; an empty record removes them all.
void InstallWinServices(TWinServices Services);
// Installs a copy of the installed record with Change applied to it.
void ChangeWinServices(const std::function<void(TWinServices&)>& Change);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TWinServices> WinServices();

}  // namespace platform
