#include "platform/wave/WavePlayback.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"
#include "platform/wave/AlsaPlayback.h"
#include "platform/wave/SoundSection.h"
#include "platform/wave/WaveFile.h"

namespace platform {

namespace {

std::mutex recordedMutex;
std::vector<PlayedSound> recorded;

bool Refuse(const std::string& why) {
  OutputDebugString("PlayWaveImage: " + why + "\r\n");
  return false;
}

SoundPlaybackKind Sink() {
  try {
    return LoadSoundSection().playback;
  } catch (const std::exception& e) {
    OutputDebugString(std::string("PlayWaveImage: no sound output: ") + e.what() + "\r\n");
    return SoundPlaybackKind::None;
  }
}

// Keeps the sound and lets its length pass on the current clock.
void Record(const WAVEFORMATEX& format, std::span<const std::uint8_t> frames) {
  Clock& clock = CurrentClock();
  PlayedSound sound;
  sound.format = format;
  sound.samples.assign(frames.begin(), frames.end());
  sound.started = clock.Microseconds();
  const std::uint64_t count = frames.size() / format.nBlockAlign;
  // Whole milliseconds, rounded up, so that the call never returns before the sound's end.
  std::uint64_t left = (count * 1000 + format.nSamplesPerSec - 1) / format.nSamplesPerSec;
  while (left > 0) {
    const std::uint64_t step = std::min<std::uint64_t>(left, 0x7FFFFFFF);
    clock.Sleep(static_cast<std::uint32_t>(step));
    left -= step;
  }
  sound.ended = clock.Microseconds();
  std::lock_guard lock(recordedMutex);
  recorded.push_back(std::move(sound));
}

}  // namespace

bool PlayWaveImage(std::span<const std::uint8_t> image) {
  WaveImage wave;
  try {
    wave = ParseWaveImage(image);
  } catch (const WaveFileError& e) {
    return Refuse(e.what());
  }
  if (wave.formatBytes != 16) return Refuse("the \"fmt \" chunk is not 16 bytes");
  if (wave.format.nChannels > 2) return Refuse("more than 2 channels");
  if (wave.format.nSamplesPerSec == 0) return Refuse("a rate of 0");
  const std::span<const std::uint8_t> frames = image.subspan(wave.dataOffset, wave.dataBytes);
  switch (Sink()) {
    case SoundPlaybackKind::Record:
      Record(wave.format, frames);
      return true;
    case SoundPlaybackKind::Alsa:
      return detail::PlayOnAlsa(wave.format, frames);
    case SoundPlaybackKind::None:
      break;
  }
  return false;
}

std::vector<PlayedSound> RecordedSounds() {
  std::lock_guard lock(recordedMutex);
  return recorded;
}

void ClearRecordedSounds() {
  std::lock_guard lock(recordedMutex);
  recorded.clear();
}

}  // namespace platform
