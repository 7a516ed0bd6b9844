#pragma once
// The device's suspend time-outs in the registry: a run keeps the device awake by setting them
// and gives them back afterwards.
#include <cstdint>

namespace bexil {

// Saves the battery and mains time-outs (the first save only: a second keeps the first
// originals; a value that cannot be read counts as 60 s) and sets both to `seconds`.
void SaveAndSetPowerTimeouts(std::uint32_t seconds);
// Writes the saved time-outs back (above 7200 s: 60 s) and forgets them; without a save it
// writes nothing.
void RestorePowerTimeouts();

}  // namespace bexil
