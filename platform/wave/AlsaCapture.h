#pragma once
// The host's own capture device through ALSA, for a device image that asks for it.
#include <memory>

#include "platform/wave/CaptureStream.h"

namespace platform::detail {

// The default capture device opens.
bool AlsaCaptureAvailable();
// Null when the device does not open or does not take the format.
std::shared_ptr<CaptureStream> OpenAlsaCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue,
                                               std::uintptr_t instance);

}  // namespace platform::detail
