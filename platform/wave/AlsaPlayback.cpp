#include "platform/wave/AlsaPlayback.h"

#include <alsa/asoundlib.h>

#include <cerrno>

#include "platform/wave/AlsaDevice.h"

namespace platform::detail {

bool AlsaPlaybackAvailable() {
  QuietAlsa();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, AlsaDeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_close(pcm);
  return true;
}

bool PlayOnAlsa(const WAVEFORMATEX& format, std::span<const std::uint8_t> frames) {
  QuietAlsa();
  snd_pcm_t* pcm = nullptr;
  // Opened without waiting for a device that another program holds; written to with waiting.
  if (snd_pcm_open(&pcm, AlsaDeviceName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
  if (snd_pcm_nonblock(pcm, 0) < 0) {
    snd_pcm_close(pcm);
    return false;
  }
  const snd_pcm_format_t sampleFormat = format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Resampling allowed, half a second of device latency at most.
  bool played = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                                   format.nSamplesPerSec, 1, 500000) >= 0;
  const std::size_t block = format.nBlockAlign;
  const std::uint8_t* at = frames.data();
  snd_pcm_uframes_t left = frames.size() / block;
  while (played && left > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, at, left);
    if (n == -EAGAIN) continue;
    if (n < 0) {
      // An underrun or a suspend: recovered once, else the sound ends here.
      played = snd_pcm_recover(pcm, static_cast<int>(n), 1) >= 0;
      continue;
    }
    at += static_cast<std::size_t>(n) * block;
    left -= static_cast<snd_pcm_uframes_t>(n);
  }
  if (played) played = snd_pcm_drain(pcm) >= 0;
  snd_pcm_close(pcm);
  return played;
}

}  // namespace platform::detail
