#pragma once
// What the simulated sound input hears: sample k of a capture depends on k (and the capture's
// rate) only, never on when or in which buffer it is delivered.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/wave/SoundSection.h"

namespace platform {

class WaveSource {
public:
  virtual ~WaveSource() = default;
  // Samples first, first + 1, ... of a capture at `rate` per second, as signed 16-bit values.
  // Called from any thread, also for several captures at once.
  virtual void Fill(std::uint64_t first, std::uint32_t rate, std::span<std::int16_t> out) const = 0;
};

// amplitude x 32767 x sin(2 pi frequency k / rate), rounded.
class ToneSource final : public WaveSource {
public:
  ToneSource(double frequency, double amplitude) : frequency_(frequency), amplitude_(amplitude) {}
  void Fill(std::uint64_t first, std::uint32_t rate, std::span<std::int16_t> out) const override;

private:
  double frequency_;
  double amplitude_;
};

// The samples as they stand, whatever the capture's rate, then silence.
class SampleSource final : public WaveSource {
public:
  explicit SampleSource(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}
  void Fill(std::uint64_t first, std::uint32_t rate, std::span<std::int16_t> out) const override;

private:
  std::vector<std::int16_t> samples_;
};

// The source of a tone, WAV or silence configuration (nothing for none and fail-open). A WAV
// file is read now: its first channel. Throws WaveFileError for a file that cannot be read, is
// larger than MaxWaveFileBytes or is not a PCM WAV file, PathError for a path outside the root.
std::shared_ptr<const WaveSource> MakeWaveSource(const SoundConfig& config);

}  // namespace platform
