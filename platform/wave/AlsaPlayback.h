#pragma once
// Play-back on the host's default ALSA device.
#include <cstdint>
#include <span>

#include "platform/wave/WaveTypes.h"

namespace platform::detail {

// The default playback device opens.
bool AlsaPlaybackAvailable();
// Plays the frames and waits until the device has played them; false when the device does not
// open, does not take the format or fails.
bool PlayOnAlsa(const WAVEFORMATEX& format, std::span<const std::uint8_t> frames);

}  // namespace platform::detail
