#include "document/services/DocumentServices.h"

#include "platform/rtl/ServicesRecord.h"

namespace {
platform::TServicesRecord<TDocumentServices>& Installed() {
  static platform::TServicesRecord<TDocumentServices> installed;
  return installed;
}
}  // namespace

void InstallDocumentServices(TDocumentServices Services) { Installed().Install(std::move(Services)); }

void ChangeDocumentServices(const std::function<void(TDocumentServices&)>& Change) { Installed().Change(Change); }

std::shared_ptr<const TDocumentServices> DocumentServices() { return Installed().Get(); }
