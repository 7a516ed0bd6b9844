#include "platform/win/WinServices.h"

#include "platform/rtl/ServicesRecord.h"

namespace platform {

namespace {
TServicesRecord<TWinServices>& Installed() {
  // Never destroyed: windows with static lifetime may post while the program ends.
  static auto* installed = new TServicesRecord<TWinServices>;
  return *installed;
}
}  // namespace

void InstallWinServices(TWinServices Services) { Installed().Install(std::move(Services)); }

void ChangeWinServices(const std::function<void(TWinServices&)>& Change) { Installed().Change(Change); }

std::shared_ptr<const TWinServices> WinServices() { return Installed().Get(); }

}  // namespace platform
