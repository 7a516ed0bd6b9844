#pragma once
// One open capture: the queue of the caller's buffers and what every device does with it. The
// devices (simulated, ALSA) fill the buffer at the head and hand it back through Complete.
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/wave/WaveIn.h"

namespace platform::detail {

class CaptureStream {
public:
  CaptureStream(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue, std::uintptr_t instance);
  virtual ~CaptureStream() = default;
  CaptureStream(const CaptureStream&) = delete;
  CaptureStream& operator=(const CaptureStream&) = delete;

  MMRESULT Prepare(WAVEHDR* header);
  MMRESULT Unprepare(WAVEHDR* header);
  MMRESULT Add(WAVEHDR* header);
  MMRESULT Start();
  MMRESULT Stop();
  MMRESULT Reset();
  MMRESULT Close();
  void PostOpened();

protected:
  // Called with the lock held.
  virtual void OnStart() = 0;
  // Hands back the head buffer with what it holds, if anything.
  virtual void OnStop() = 0;
  virtual void OnReset() = 0;
  // The buffer is at the back of the queue; the queue was empty before it.
  virtual void OnAdded(bool queueWasEmpty) = 0;
  // Called without the lock after a stop, reset or close: what must wait for the device to
  // be still (timers, threads).
  virtual void Quiesce() {}
  virtual void OnClose() {}

  // With the lock: the head buffer goes back to the caller with `bytes` recorded.
  void CompleteHead(std::uint32_t bytes);
  std::uint32_t Capacity(const WAVEHDR* header) const { return header->dwBufferLength / format_.nBlockAlign; }

  std::mutex mutex_;
  std::deque<WAVEHDR*> buffers_;
  bool running_ = false;
  const WAVEFORMATEX format_;

private:
  void Post(std::uint32_t message, WAVEHDR* header);

  const HWAVEIN handle_;
  WaveQueue& queue_;
  const std::uintptr_t instance_;
};

// Writes signed 16-bit samples in the format's sample type (8-bit: unsigned, the high byte).
void WriteSamples(const WAVEFORMATEX& format, const std::int16_t* samples, std::size_t count, char* out);

WaveFault CurrentWaveFault();

}  // namespace platform::detail
