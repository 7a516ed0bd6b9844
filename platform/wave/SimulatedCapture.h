#pragma once
// The simulated sound input: a source paced on the clock that was current at the open, one
// buffer at a time.
#include <memory>

#include "platform/wave/CaptureStream.h"

namespace platform::detail {

std::shared_ptr<CaptureStream> OpenSimulatedCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue,
                                                    std::uintptr_t instance, std::shared_ptr<const WaveSource> source);

}  // namespace platform::detail
