// QZRequest: one port, a code that selects a query or a setting, and the code's data.
#include "sdk/BexilSDK.h"
#include "sdk/api/ExportGuard.h"
#include "sdk/api/QZDeviceContext.h"

namespace bexil {

namespace {

constexpr std::uint32_t SdkVersion = 20140225;

int32_t Answer(void* data, std::uint32_t value) {
  // Without a place for the answer the request cannot be served.
  if (!data) {
    Library().lastError = QZ_ERR_WRONGPARAMETER;
    return 0;
  }
  *static_cast<std::uint32_t*>(data) = value;
  return 1;
}

int32_t Request(std::uint32_t code, void* data) {
  if (!RequireContext()) return 0;
  LibraryState& library = Library();
  library.lastError = QZ_OK;
  const QZDeviceContext& context = *library.context;
  switch (code) {
    case QZ_REQ_GET_DRIVERVERSION:
      return Answer(data, context.driverVersion);
    case QZ_REQ_GET_SDKVERSION:
      return Answer(data, SdkVersion);
    case QZ_REQ_GET_XMLVERSION:
      return Answer(data, context.database ? context.database->XmlVersion() : 0);
    case QZ_REQ_SET_FASTMODE:
      // Until the stop that ends the fast run.
      library.context->fastCommand = reinterpret_cast<std::uintptr_t>(data) == 1 ? 33 : 32;
      library.context->fastMode = 1;
      return 1;
    default:
      // Unknown codes do nothing and succeed.
      return 1;
  }
}

}  // namespace

}  // namespace bexil

using namespace bexil;

QZ_API int32_t QZRequest(uint32_t, uint32_t code, void* data, uint32_t) {
  return Guarded<int32_t>("QZRequest", 0, [&] { return Request(code, data); });
}
