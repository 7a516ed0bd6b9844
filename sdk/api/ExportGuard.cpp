#include "ExportGuard.h"

#include <string>

#include "BexilSDK.h"
#include "DebugOutput.h"
#include "QZDeviceContext.h"

namespace bexil {

void ReportInternalError(std::string_view routine, std::string_view what) noexcept {
  try {
    platform::OutputDebugString("Internal error -- " + std::string(routine) + ": " + std::string(what) + "\r\n");
  } catch (...) {
  }
}

bool RequireContext() {
  if (Library().context) return true;
  Library().lastError = QZ_ERR_NOTOPEN;
  return false;
}

}  // namespace bexil
