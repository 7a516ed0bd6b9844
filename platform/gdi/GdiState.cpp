#include "platform/gdi/GdiState.h"

#include "platform/gdi/GdiServices.h"

namespace platform {

void ResetGdiState() { InstallGdiServices({}); }

}  // namespace platform
