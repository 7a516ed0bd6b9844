#include "platform/wave/WaveSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/ce/FileSystem.h"
#include "platform/wave/WaveFile.h"

namespace platform {

void ToneSource::Fill(std::uint64_t first, std::uint32_t rate, std::span<std::int16_t> out) const {
  const double step = 2 * std::numbers::pi * frequency_ / rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double k = static_cast<double>(first + i);
    out[i] = static_cast<std::int16_t>(std::lround(amplitude_ * 32767.0 * std::sin(step * k)));
  }
}

void SampleSource::Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint64_t k = first + i;
    out[i] = k < samples_.size() ? samples_[static_cast<std::size_t>(k)] : 0;
  }
}

std::shared_ptr<const WaveSource> MakeWaveSource(const SoundConfig& config) {
  switch (config.source) {
    case SoundSourceKind::Tone:
      return std::make_shared<ToneSource>(config.frequency, config.amplitude);
    case SoundSourceKind::Silence:
      return std::make_shared<SampleSource>(std::vector<std::int16_t>{});
    case SoundSourceKind::Wav: {
      const std::int64_t size = GetFileSize(config.file);
      if (size < 0) throw WaveFileError("cannot read \"" + config.file + "\"");
      if (size > MaxWaveFileBytes) throw WaveFileError("\"" + config.file + "\" is larger than 64 MiB");
      std::string bytes;
      if (!ReadWholeFile(config.file, bytes, static_cast<std::size_t>(MaxWaveFileBytes)))
        throw WaveFileError("cannot read \"" + config.file + "\"");
      const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      try {
        return std::make_shared<SampleSource>(FirstChannelSamples(image, ParseWaveImage(image)));
      } catch (const WaveFileError& e) {
        throw WaveFileError("\"" + config.file + "\": " + e.what());
      }
    }
    case SoundSourceKind::None:
    case SoundSourceKind::FailOpen:
      break;
  }
  return nullptr;
}

}  // namespace platform
