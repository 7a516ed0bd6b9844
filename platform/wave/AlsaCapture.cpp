#include "platform/wave/AlsaCapture.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave/AlsaDevice.h"

namespace platform::detail {

namespace {

// One reader thread per capture does every call on the device; the queue is worked under the
// stream's lock, the device is read without it.
class AlsaCapture final : public CaptureStream {
public:
  AlsaCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue, std::uintptr_t instance, snd_pcm_t* pcm)
      : CaptureStream(handle, format, queue, instance), pcm_(pcm) {
    thread_ = std::thread([this] { Run(); });
  }

  ~AlsaCapture() override {
    Shutdown();
    snd_pcm_close(pcm_);
  }

private:
  void OnStart() override { wake_.notify_all(); }
  void OnAdded(bool) override { wake_.notify_all(); }
  void OnStop() override {
    if (filled_ > 0) CompleteHead(filled_);
    filled_ = 0;
    ++generation_;
  }
  void OnReset() override {
    filled_ = 0;
    ++generation_;
  }
  void OnClose() override {
    quit_ = true;
    wake_.notify_all();
  }
  void Quiesce() override {
    bool quit = false;
    {
      std::lock_guard lock(mutex_);
      quit = quit_;
    }
    if (quit) Shutdown();
  }

  void Shutdown() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  }

  void Run() {
    const std::size_t block = format_.nBlockAlign;
    std::vector<char> chunk(std::max<std::size_t>(format_.nSamplesPerSec / 50, 1) * block);
    bool deviceRunning = false;
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!running_ || buffers_.empty()) {
        if (deviceRunning) {
          lock.unlock();
          snd_pcm_drop(pcm_);
          lock.lock();
          deviceRunning = false;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(10));
        continue;
      }
      WAVEHDR* head = buffers_.front();
      const std::uint64_t generation = generation_;
      const std::size_t room = (Capacity(head) * block - filled_) / block;
      const std::size_t frames = std::min(room, chunk.size() / block);
      lock.unlock();
      if (!deviceRunning) {
        snd_pcm_prepare(pcm_);
        snd_pcm_start(pcm_);
        deviceRunning = true;
      }
      snd_pcm_sframes_t got = 0;
      if (snd_pcm_wait(pcm_, 20) > 0) {
        got = snd_pcm_readi(pcm_, chunk.data(), frames);
        if (got < 0) {
          snd_pcm_recover(pcm_, static_cast<int>(got), 1);
          got = 0;
        }
      }
      lock.lock();
      if (got <= 0 || generation != generation_ || !running_ || buffers_.empty() || buffers_.front() != head) continue;
      std::memcpy(head->lpData + filled_, chunk.data(), static_cast<std::size_t>(got) * block);
      filled_ += static_cast<std::uint32_t>(got * static_cast<snd_pcm_sframes_t>(block));
      if (filled_ >= Capacity(head) * block) {
        CompleteHead(filled_);
        filled_ = 0;
      }
    }
    lock.unlock();
    if (deviceRunning) snd_pcm_drop(pcm_);
  }

  snd_pcm_t* const pcm_;
  std::condition_variable wake_;
  std::thread thread_;
  std::uint32_t filled_ = 0;  // bytes of the head buffer read so far
  std::uint64_t generation_ = 0;
  bool quit_ = false;
};

}  // namespace

bool AlsaCaptureAvailable() {
  QuietAlsa();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, AlsaDeviceName, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_close(pcm);
  return true;
}

std::shared_ptr<CaptureStream> OpenAlsaCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue,
                                               std::uintptr_t instance) {
  QuietAlsa();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, AlsaDeviceName, SND_PCM_STREAM_CAPTURE, 0) < 0) return nullptr;
  const snd_pcm_format_t sampleFormat = format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  // Resampling allowed, half a second of device latency at most.
  if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, 1, format.nSamplesPerSec, 1, 500000) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  try {
    return std::make_shared<AlsaCapture>(handle, format, queue, instance, pcm);
  } catch (...) {
    snd_pcm_close(pcm);
    throw;
  }
}

}  // namespace platform::detail
