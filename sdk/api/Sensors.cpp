// Detection and recognition of the sensors on the four ports.
#include "sdk/BexilSDK.h"
#include "sdk/api/ExportGuard.h"
#include "sdk/api/QZDeviceContext.h"
#include "sdk/engine/Recognition.h"

using namespace bexil;

QZ_API int32_t QZDetectSensor(void) {
  return Guarded<int32_t>("QZDetectSensor", 0, [] { return RequireContext() ? DetectSensors(*Library().context) : 0; });
}

QZ_API int32_t QZRecognizeSensor(struct QZSensorInfo* info) {
  constexpr int32_t Escaped = -1;
  const int32_t result = Guarded<int32_t>("QZRecognizeSensor", Escaped, [&] {
    return RequireContext() ? RecognizeSensors(*Library().context, info) : 0;
  });
  if (result != Escaped) return result;
  Library().lastError = QZ_ERR_RECOGNIZE;
  return 0;
}
