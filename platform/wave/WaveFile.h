#pragma once
// WAV images (RIFF "WAVE"): the PCM format and where its sample data lies, every chunk checked
// against the image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wave/WaveTypes.h"

namespace platform {

// The largest WAV file a sound source reads.
inline constexpr std::int64_t MaxWaveFileBytes = std::int64_t{64} << 20;

class WaveFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct WaveImage {
  WAVEFORMATEX format{};  // from the "fmt " chunk; cbSize 0
  std::size_t formatBytes = 0;  // the size of the "fmt " chunk
  std::size_t dataOffset = 0;  // of the "data" chunk's samples in the image
  std::size_t dataBytes = 0;   // whole blocks only
};

// Throws WaveFileError for anything but PCM with 8 or 16 bits, 1 or more channels, a block
// align of channels x bytes per sample, and "fmt " before "data", each chunk inside the image.
WaveImage ParseWaveImage(std::span<const std::uint8_t> image);

// The first channel's samples as signed 16-bit values (8-bit samples shifted up by 8 bits).
std::vector<std::int16_t> FirstChannelSamples(std::span<const std::uint8_t> image, const WaveImage& wave);

}  // namespace platform
