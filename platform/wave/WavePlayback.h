#pragma once
// Wave play-back: a whole WAV image played to its end, the call returning when the sound has
// ended. The sink comes from the hardware file's [Sound] section (README.md of this folder).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/wave/WaveTypes.h"

namespace platform {

// Checks the image against itself (RIFF "WAVE"; a "fmt " chunk of 16 bytes: PCM, 8 or 16 bits,
// 1 or 2 channels, a rate above 0; its "data" chunk inside the image) and plays its whole
// frames. False, with nothing played, for an image that fails the check, without a sound
// device, and when the device fails.
bool PlayWaveImage(std::span<const std::uint8_t> image);

// A sound that the recording sink played.
struct PlayedSound {
  WAVEFORMATEX format{};              // from the image, cbSize 0
  std::vector<std::uint8_t> samples;  // the "data" chunk's whole frames
  std::uint64_t started = 0;          // the clock's microseconds when it began and ended
  std::uint64_t ended = 0;
};

// What the recording sink has played, oldest first, until cleared.
std::vector<PlayedSound> RecordedSounds();
void ClearRecordedSounds();

}  // namespace platform
