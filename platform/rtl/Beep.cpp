#include "platform/rtl/Beep.h"

#include "platform/rtl/RtlServices.h"
#include "platform/rtl/ServicesRecord.h"

namespace platform {

namespace {
TServicesRecord<TRtlServices>& Installed() {
  static TServicesRecord<TRtlServices> installed;
  return installed;
}
}  // namespace

void InstallRtlServices(TRtlServices Services) { Installed().Install(std::move(Services)); }

std::shared_ptr<const TRtlServices> RtlServices() { return Installed().Get(); }

}  // namespace platform

void MessageBeep(unsigned type) {
  const auto services = platform::RtlServices();
  if (services->Beep) services->Beep(type);
}
