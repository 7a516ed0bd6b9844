#pragma once
// Scheduling priority of the calling thread, for threads that keep pace with a device.

namespace platform {

// Asks for a higher priority than the process's threads have by default; false when the system
// refuses it (the thread then goes on at its priority).
bool RaiseCurrentThreadPriority();

}  // namespace platform
