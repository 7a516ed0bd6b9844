// Stopping a run: the stop flag, the end of the driver's run and the stopped state.
#include "sdk/BexilSDK.h"
#include "sdk/api/QZDeviceContext.h"
#include "sdk/bus/DriverAccess.h"
#include "sdk/api/ExportGuard.h"

using namespace bexil;

QZ_API int32_t QZMeasureStop(void) {
  return Guarded<int32_t>("QZMeasureStop", 0, [] {
    LibraryState& library = Library();
    QZDeviceContext* context = library.context.get();
    library.stopRequested = 1;
    if (!library.triggeredRun && DriverIsOpen()) {
      if (context) {
        for (int p = 0; p < PortCount; ++p)
          if (context->recognised[p] && context->streamBlock->active[p] == 1) context->ports[p].motionSetUp = 0;
      }
      ResetTransfer();
    }
    library.lastError = QZ_STOPPED;
    if (context && context->fastMode) context->fastMode = 0;
    if (library.triggeredRun) {
      StopBlock();
      library.triggeredRun = 0;
    }
    return 1;
  });
}
