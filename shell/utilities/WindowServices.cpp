#include "shell/utilities/WindowServices.h"

#include "platform/rtl/ServicesRecord.h"

namespace shell {

namespace {
platform::TServicesRecord<TWindowServices>& Installed() {
  // Never destroyed: a driver's notice may arrive while the program ends.
  static auto* installed = new platform::TServicesRecord<TWindowServices>;
  return *installed;
}
}  // namespace

void InstallWindowServices(TWindowServices Services) { Installed().Install(std::move(Services)); }

void ChangeWindowServices(const std::function<void(TWindowServices&)>& Change) { Installed().Change(Change); }

std::shared_ptr<const TWindowServices> WindowServices() { return Installed().Get(); }

}  // namespace shell
