#pragma once
// Wave input: a capture device that fills the caller's buffers in the order they were added and
// posts each completed one to the caller's completion queue. The contract is in README.md of
// this folder.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/ce/Event.h"
#include "platform/wave/SoundSection.h"
#include "platform/wave/WaveSource.h"
#include "platform/wave/WaveTypes.h"

namespace platform {

namespace detail {
struct SoundInput;
}

// 0 is never a handle.
using HWAVEIN = std::uint32_t;

constexpr std::uint32_t MM_WIM_OPEN = 0x3BE;
constexpr std::uint32_t MM_WIM_CLOSE = 0x3BF;
constexpr std::uint32_t MM_WIM_DATA = 0x3C0;

constexpr std::uint32_t WHDR_DONE = 0x01;
constexpr std::uint32_t WHDR_PREPARED = 0x02;
constexpr std::uint32_t WHDR_INQUEUE = 0x10;

// A caller-owned buffer; it stays the caller's memory, and must stay in place while it is queued.
struct wavehdr_tag {
  char* lpData;
  std::uint32_t dwBufferLength;
  std::uint32_t dwBytesRecorded;
  std::uintptr_t dwUser;  // the caller's own value, e.g. the buffer's index
  std::uint32_t dwFlags;
  std::uint32_t dwLoops;
  wavehdr_tag* lpNext;
  std::uintptr_t reserved;
};
using WAVEHDR = wavehdr_tag;

struct WaveMessage {
  std::uint32_t message = 0;  // MM_WIM_OPEN, MM_WIM_DATA or MM_WIM_CLOSE
  HWAVEIN handle = 0;
  WAVEHDR* header = nullptr;  // MM_WIM_DATA: the completed buffer
  std::uintptr_t instance = 0;  // as given to waveInOpen
};

// The queue a capture posts its messages to, read by the capturing thread. Posting never
// blocks on the reader.
class WaveQueue {
public:
  void Post(const WaveMessage& message);
  // The oldest message, if any.
  bool Take(WaveMessage& message);
  // Waits on the current clock until a message is waiting (true) or the time-out passes.
  bool Wait(std::uint32_t milliseconds);
  void Clear();

private:
  std::mutex mutex_;
  std::deque<WaveMessage> messages_;
  Event posted_{true};
};

// 1 for a sound input, 0 without one (source "none", an ALSA device that does not open, or a
// [Sound] section that does not parse).
std::uint32_t waveInGetNumDevs();
// The queue must outlive the handle. MMSYSERR_BADDEVICEID for a device not below the count,
// WAVERR_BADFORMAT for a format that is not a capture format (IsCaptureFormat), MMSYSERR_ERROR
// when the device refuses (source "fail-open", an ALSA failure). Posts MM_WIM_OPEN.
MMRESULT waveInOpen(HWAVEIN* handle, std::uint32_t device, const WAVEFORMATEX* format, WaveQueue& queue,
                    std::uintptr_t instance);
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, std::uint32_t size);
// WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, std::uint32_t size);
// WAVERR_UNPREPARED for a buffer not prepared; MMSYSERR_INVALPARAM for one already queued or
// shorter than one sample.
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, std::uint32_t size);
MMRESULT waveInStart(HWAVEIN handle);
// Returns the buffer being filled with what it holds; the empty ones stay queued.
MMRESULT waveInStop(HWAVEIN handle);
// Stops and returns every queued buffer; the next start begins again at sample 0.
MMRESULT waveInReset(HWAVEIN handle);
// WAVERR_STILLPLAYING while buffers are queued. Posts MM_WIM_CLOSE.
MMRESULT waveInClose(HWAVEIN handle);

// Makes the process state of the wave input now, without reading the hardware file: a library
// that stops its captures from its unload object calls it at load, so that the state outlasts
// that object.
void PrepareWaveInput();

// The sound input is made from the hardware file's [Sound] section at its first use and kept;
// this makes the next use read the file again (tests that write one).
void ReloadSoundInput();

// Test hooks. While one exists, the sound input is the one it installs.
class ScopedWaveInput {
public:
  // A simulated input hearing this source.
  explicit ScopedWaveInput(std::shared_ptr<const WaveSource> source);
  // The input a [Sound] section would make. Throws as MakeWaveSource.
  explicit ScopedWaveInput(const SoundConfig& config);
  ~ScopedWaveInput();
  ScopedWaveInput(const ScopedWaveInput&) = delete;
  ScopedWaveInput& operator=(const ScopedWaveInput&) = delete;

private:
  std::shared_ptr<const detail::SoundInput> previous_;
};

enum class WaveFault {
  None,
  Stall,    // the simulated input delivers nothing; stop and reset still return the buffers
  FailAdd,  // every waveInAddBuffer answers MMSYSERR_ERROR
};
void SetWaveFault(WaveFault fault);

}  // namespace platform
