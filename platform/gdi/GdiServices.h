#pragma once
// What the drawing layer's users need of the layers above it, one member per service: the
// program installs the record at start-up, a test installs its own. An empty member is a
// service that is not there, and the function that calls it answers as its comment says. Header
// only: the model layers include it without linking Qt.
#include <memory>

#include "platform/rtl/ServicesRecord.h"

class TFontServices;

namespace platform {

struct TGdiServices {
  // FontServices (platform/gdi/FontServices.h), not owned: without them no face exists, no font
  // can be made, and the screen has 96 pixels per inch.
  TFontServices* Fonts = nullptr;
};

namespace gdi_services_detail {
inline TServicesRecord<TGdiServices>& Installed() {
  static TServicesRecord<TGdiServices> installed;
  return installed;
}
}  // namespace gdi_services_detail

// Replaces the installed services whole; an empty record removes them all.
inline void InstallGdiServices(TGdiServices Services) { gdi_services_detail::Installed().Install(std::move(Services)); }
// The installed record; it stays valid for the caller while another is installed meanwhile.
inline std::shared_ptr<const TGdiServices> GdiServices() { return gdi_services_detail::Installed().Get(); }

}  // namespace platform
