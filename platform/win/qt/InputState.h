#pragma once
// Input as the device program sees it: which keys and which stylus button are down at this
// moment, input dropped while a modal loop runs outside its frame, and the input that waits in
// Qt thrown away on request. One application-wide filter serves all of it.
//
// User-interface thread only.
#include <cstdint>

namespace platform {

// Installs the filter on the Qt application (once).
void InstallInputState();

// 0x8000 while the key (a virtual-key code) is down, else 0.
std::int16_t GetAsyncKeyState(int virtualKey);
// The primary button: the stylus, or the physical secondary button while the buttons are swapped.
bool PrimaryButtonDown();
// The system setting that swaps the buttons; answers the previous one.
bool SwapMouseButton(bool swap);

// Input that Qt has not delivered yet is thrown away when it comes.
void FlushQueuedInput();

// The virtual-key code of a Qt key; 0 when it has none.
int VirtualKeyOf(int qtKey);

}  // namespace platform
