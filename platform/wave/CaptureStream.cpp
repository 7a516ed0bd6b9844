#include "platform/wave/CaptureStream.h"

namespace platform::detail {

CaptureStream::CaptureStream(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue, std::uintptr_t instance)
    : format_(format), handle_(handle), queue_(queue), instance_(instance) {}

void CaptureStream::Post(std::uint32_t message, WAVEHDR* header) {
  queue_.Post(WaveMessage{message, handle_, header, instance_});
}

void CaptureStream::PostOpened() {
  std::lock_guard lock(mutex_);
  Post(MM_WIM_OPEN, nullptr);
}

MMRESULT CaptureStream::Prepare(WAVEHDR* header) {
  if (!header) return MMSYSERR_INVALPARAM;
  std::lock_guard lock(mutex_);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Unprepare(WAVEHDR* header) {
  if (!header) return MMSYSERR_INVALPARAM;
  std::lock_guard lock(mutex_);
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Add(WAVEHDR* header) {
  if (!header) return MMSYSERR_INVALPARAM;
  if (CurrentWaveFault() == WaveFault::FailAdd) return MMSYSERR_ERROR;
  std::lock_guard lock(mutex_);
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) || !header->lpData || header->dwBufferLength < format_.nBlockAlign)
    return MMSYSERR_INVALPARAM;
  header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  header->dwBytesRecorded = 0;
  const bool wasEmpty = buffers_.empty();
  buffers_.push_back(header);
  OnAdded(wasEmpty);
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Start() {
  std::lock_guard lock(mutex_);
  if (!running_) {
    running_ = true;
    OnStart();
  }
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (running_) {
      OnStop();
      running_ = false;
    }
  }
  Quiesce();
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Reset() {
  {
    std::lock_guard lock(mutex_);
    if (running_) {
      OnStop();
      running_ = false;
    }
    while (!buffers_.empty()) CompleteHead(0);
    OnReset();
  }
  Quiesce();
  return MMSYSERR_NOERROR;
}

MMRESULT CaptureStream::Close() {
  {
    std::lock_guard lock(mutex_);
    if (!buffers_.empty()) return WAVERR_STILLPLAYING;
    running_ = false;
    OnClose();
    Post(MM_WIM_CLOSE, nullptr);
  }
  Quiesce();
  return MMSYSERR_NOERROR;
}

void CaptureStream::CompleteHead(std::uint32_t bytes) {
  WAVEHDR* header = buffers_.front();
  buffers_.pop_front();
  header->dwBytesRecorded = bytes;
  header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
  Post(MM_WIM_DATA, header);
}

void WriteSamples(const WAVEFORMATEX& format, const std::int16_t* samples, std::size_t count, char* out) {
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  if (format.wBitsPerSample == 8) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>((samples[i] >> 8) + 128);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const auto v = static_cast<std::uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
  }
}

}  // namespace platform::detail
