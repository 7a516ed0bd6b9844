#include "platform/rtl/RtlState.h"

#include "platform/rtl/RtlServices.h"

namespace platform {

void ResetRtlState() { InstallRtlServices({}); }

}  // namespace platform
