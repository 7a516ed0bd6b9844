#include "platform/wave/WaveIn.h"

#include <atomic>
#include <exception>
#include <map>
#include <string>

#include "platform/ce/DebugOutput.h"
#include "platform/wave/AlsaCapture.h"
#include "platform/wave/CaptureStream.h"
#include "platform/wave/SimulatedCapture.h"

namespace platform {

namespace detail {

struct SoundInput {
  enum class Kind { None, FailOpen, Simulated, Alsa } kind = Kind::None;
  std::shared_ptr<const WaveSource> source;
};

namespace {

std::atomic<WaveFault> fault{WaveFault::None};

// The process's inputs and open streams, made at their first use: a driver library's unload
// object, made after them, can still stop its captures.
struct WaveState {
  std::mutex inputMutex;
  std::shared_ptr<const SoundInput> installedInput;
  std::shared_ptr<const SoundInput> loadedInput;
  std::mutex registryMutex;
  std::map<HWAVEIN, std::shared_ptr<CaptureStream>> streams;
  HWAVEIN lastHandle = 0;
};

WaveState& State() {
  static WaveState state;
  return state;
}

std::shared_ptr<const SoundInput> MakeInput(const SoundConfig& config) {
  auto input = std::make_shared<SoundInput>();
  if (config.source == SoundSourceKind::None) return input;
  if (config.source == SoundSourceKind::FailOpen) {
    input->kind = SoundInput::Kind::FailOpen;
    return input;
  }
  if (config.device == SoundDeviceKind::Alsa && AlsaCaptureAvailable()) {
    input->kind = SoundInput::Kind::Alsa;
    return input;
  }
  input->kind = SoundInput::Kind::Simulated;
  input->source = MakeWaveSource(config);
  return input;
}

std::shared_ptr<const SoundInput> LoadInput() {
  try {
    return MakeInput(LoadSoundSection());
  } catch (const std::exception& e) {
    OutputDebugString(std::string("sound input: ") + e.what() + "\r\n");
  }
  return std::make_shared<SoundInput>();
}

std::shared_ptr<const SoundInput> CurrentInput() {
  WaveState& s = State();
  std::lock_guard lock(s.inputMutex);
  if (s.installedInput) return s.installedInput;
  if (!s.loadedInput) s.loadedInput = LoadInput();
  return s.loadedInput;
}

std::shared_ptr<CaptureStream> Find(HWAVEIN handle) {
  WaveState& s = State();
  std::lock_guard lock(s.registryMutex);
  auto it = s.streams.find(handle);
  return it == s.streams.end() ? nullptr : it->second;
}

}  // namespace

WaveFault CurrentWaveFault() { return fault.load(); }

}  // namespace detail

using detail::SoundInput;

bool IsCaptureFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == 1 && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.wBitsPerSample / 8 && f.nSamplesPerSec >= 1 && f.nSamplesPerSec <= 44100 &&
         f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

void WaveQueue::Post(const WaveMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  posted_.Set();
}

bool WaveQueue::Take(WaveMessage& message) {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return false;
  message = messages_.front();
  messages_.pop_front();
  if (messages_.empty()) posted_.Reset();
  return true;
}

bool WaveQueue::Wait(std::uint32_t milliseconds) { return posted_.Wait(milliseconds); }

void WaveQueue::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  posted_.Reset();
}

std::uint32_t waveInGetNumDevs() {
  const auto input = detail::CurrentInput();
  return input->kind == SoundInput::Kind::None ? 0 : 1;
}

MMRESULT waveInOpen(HWAVEIN* handle, std::uint32_t device, const WAVEFORMATEX* format, WaveQueue& queue,
                    std::uintptr_t instance) {
  if (!handle || !format) return MMSYSERR_INVALPARAM;
  *handle = 0;
  const auto input = detail::CurrentInput();
  if (device >= (input->kind == SoundInput::Kind::None ? 0u : 1u)) return MMSYSERR_BADDEVICEID;
  if (!IsCaptureFormat(*format)) return WAVERR_BADFORMAT;
  if (input->kind == SoundInput::Kind::FailOpen) return MMSYSERR_ERROR;

  detail::WaveState& state = detail::State();
  std::lock_guard lock(state.registryMutex);
  HWAVEIN next = state.lastHandle;
  do {
    next = next == 0xFFFFFFFF ? 1 : next + 1;
  } while (state.streams.contains(next));
  std::shared_ptr<detail::CaptureStream> stream;
  if (input->kind == SoundInput::Kind::Alsa) {
    stream = detail::OpenAlsaCapture(next, *format, queue, instance);
    if (!stream) return MMSYSERR_ERROR;
  } else {
    stream = detail::OpenSimulatedCapture(next, *format, queue, instance, input->source);
  }
  state.lastHandle = next;
  state.streams.emplace(next, stream);
  stream->PostOpened();
  *handle = next;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, std::uint32_t size) {
  auto stream = detail::Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return stream->Prepare(header);
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, std::uint32_t size) {
  auto stream = detail::Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return stream->Unprepare(header);
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, std::uint32_t size) {
  auto stream = detail::Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  return stream->Add(header);
}

MMRESULT waveInStart(HWAVEIN handle) {
  auto stream = detail::Find(handle);
  return stream ? stream->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStop(HWAVEIN handle) {
  auto stream = detail::Find(handle);
  return stream ? stream->Stop() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(HWAVEIN handle) {
  auto stream = detail::Find(handle);
  return stream ? stream->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInClose(HWAVEIN handle) {
  auto stream = detail::Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  const MMRESULT result = stream->Close();
  if (result == MMSYSERR_NOERROR) {
    detail::WaveState& state = detail::State();
    std::lock_guard lock(state.registryMutex);
    state.streams.erase(handle);
  }
  return result;
}

void PrepareWaveInput() { detail::State(); }

void ReloadSoundInput() {
  detail::WaveState& state = detail::State();
  std::lock_guard lock(state.inputMutex);
  state.loadedInput.reset();
}

ScopedWaveInput::ScopedWaveInput(std::shared_ptr<const WaveSource> source) {
  auto input = std::make_shared<SoundInput>();
  input->kind = source ? SoundInput::Kind::Simulated : SoundInput::Kind::None;
  input->source = std::move(source);
  detail::WaveState& state = detail::State();
  std::lock_guard lock(state.inputMutex);
  previous_ = std::exchange(state.installedInput, std::move(input));
}

ScopedWaveInput::ScopedWaveInput(const SoundConfig& config) {
  auto input = detail::MakeInput(config);
  detail::WaveState& state = detail::State();
  std::lock_guard lock(state.inputMutex);
  previous_ = std::exchange(state.installedInput, std::move(input));
}

ScopedWaveInput::~ScopedWaveInput() {
  detail::WaveState& state = detail::State();
  std::lock_guard lock(state.inputMutex);
  state.installedInput = std::move(previous_);
}

void SetWaveFault(WaveFault value) { detail::fault.store(value); }

}  // namespace platform
