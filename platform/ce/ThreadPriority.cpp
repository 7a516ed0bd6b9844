#include "platform/ce/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

bool RaiseCurrentThreadPriority() {
  // A lower nice value for this thread alone; a real-time class would let a thread that polls
  // on a virtual clock starve the others.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10) == 0;
}

}  // namespace platform
