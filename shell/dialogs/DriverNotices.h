#pragma once
// The host's handler of the interface drivers' numbered notices (the driver interface's
// TDriverMessageProc): code c shows language text 1199 + c, captioned by text 1249 + kind, as a
// modal box, a non-modal notice (flag 0x4000) or the status line (0x8000); code 0 removes the
// notice or empties the status line; flag 0x1000 stops the run. A notice raised on another
// thread is shown later on the user-interface thread.
#include <cstdint>

namespace shell {

// True while the handler shows a modal box: the poll tick then does nothing.
bool DriverMessageShowing();

// Never raises. The answer is the box's button code, or 1.
int16_t DriverMessageHandler(int16_t Code, int16_t Kind, uint16_t Flags, void* Data);

// A notice with the stop flag runs the DriverStop service (shell/utilities/WindowServices.h).
// No notice shown (program start).
void ResetDriverNotices();

// Makes the window that notices from other threads are queued to; on the user-interface thread,
// before any driver is loaded. Again does no harm.
void PrepareDriverNotices();

}  // namespace shell
