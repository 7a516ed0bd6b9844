#include "drivers/bexilsndce/WaveInOutThread.h"

#include <algorithm>
#include <limits>
#include <new>
#include <system_error>

#include "platform/ce/ThreadPriority.h"

namespace bexilsndce {

namespace {

constexpr std::int64_t MaxPoints = 1'000'000;
constexpr std::int32_t PeakToPeakCaptureRate = 44100;
constexpr std::int32_t MinimumDecimation = 100;
constexpr std::int32_t ExtraIndex = -1;

// Rounds towards minus infinity, as the point arithmetic of a start wants for negative spans.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int32_t ReadSample(const unsigned char* p, std::uint32_t bytes) {
  return bytes == 1 ? std::int32_t{p[0]} : std::int32_t{static_cast<std::int16_t>(p[0] | p[1] << 8)};
}

}  // namespace

// ---- The capture thread ----

TWaveThread::~TWaveThread() {
  Terminate();
  WaitFor();
}

void TWaveThread::Start() { thread_ = std::thread([this] { Execute(); }); }

void TWaveThread::WaitFor() {
  if (thread_.joinable()) thread_.join();
}

void TWaveThread::Execute() {
  platform::RaiseCurrentThreadPriority();
  TWaveInThread& o = owner_;
  while (!terminated_) {
    {
      std::lock_guard lock(o.lock_);
      if (o.Done()) break;
    }
    o.queue_.Wait(1);
    platform::WaveMessage m;
    while (!terminated_ && o.queue_.Take(m)) {
      if (m.message != platform::MM_WIM_DATA || !m.header) continue;
      std::lock_guard lock(o.lock_);
      platform::WAVEHDR& header = *m.header;
      platform::waveInUnprepareHeader(o.wave_, &header, sizeof header);
      const auto index = static_cast<std::int32_t>(static_cast<std::intptr_t>(header.dwUser));
      if (index == ExtraIndex) continue;
      Process(header);
      o.QueueBuffer(header, index);
    }
  }
  // A capture that has counted its points stops its input, so that nothing more is recorded
  // over them while the host reads them.
  if (!terminated_) {
    std::lock_guard lock(o.lock_);
    if (o.wave_ != 0) platform::waveInStop(o.wave_);
  }
  finished_ = true;
}

void twaveThreadNormal::Process(const platform::WAVEHDR& header) {
  TWaveInThread& o = owner_;
  const auto index = static_cast<std::int32_t>(static_cast<std::intptr_t>(header.dwUser));
  const std::uint32_t recorded = header.dwBytesRecorded;
  if (index < lastIndex_) wrapped_ = true;
  lastIndex_ = index;
  if (o.triggered_) {
    const std::int64_t n = std::min<std::int64_t>(recorded, o.bytesToRecord_);
    o.bytesToRecord_ -= n;
    o.capturedBytes_ += static_cast<std::uint64_t>(n);
    return;
  }
  const std::int64_t found = o.SearchTrigger(reinterpret_cast<const unsigned char*>(header.lpData), recorded);
  if (found < 0) return;
  const auto offset = static_cast<std::uint32_t>(found);
  const std::uint32_t bpp = o.bytesPerPoint_;
  o.readPosition_ = static_cast<std::uint32_t>(index) * o.bufferSize_ + offset;
  if (o.preTriggerPoints_ > 0) {
    const std::uint64_t available =
        (wrapped_ ? std::uint64_t(o.bufferCount_ - 1) * o.bufferSize_ + offset : std::uint64_t{o.readPosition_}) / bpp;
    o.preTriggerPoints_ = static_cast<std::int32_t>(std::min<std::uint64_t>(o.preTriggerPoints_, available));
    const std::uint32_t back = static_cast<std::uint32_t>(o.preTriggerPoints_) * bpp % o.ringBytes_;
    o.readPosition_ = (o.readPosition_ + o.ringBytes_ - back) % o.ringBytes_;
  }
  // The kept points count at once, so the capture records only the points after them and
  // never wraps onto the earliest kept ones.
  const std::int64_t kept = std::min<std::int64_t>(std::int64_t{o.preTriggerPoints_} * bpp, o.bytesToRecord_);
  o.bytesToRecord_ -= kept;
  o.capturedBytes_ += static_cast<std::uint64_t>(kept);
  const std::int64_t n = std::min<std::int64_t>(recorded - offset, o.bytesToRecord_);
  o.bytesToQueue_ -= std::int64_t{o.ringBytes_} + n;
  o.bytesToRecord_ -= n;
  o.capturedBytes_ += static_cast<std::uint64_t>(n);
}

void twaveThreadPeakToPeak::Process(const platform::WAVEHDR& header) {
  TWaveInThread& o = owner_;
  const auto* data = reinterpret_cast<const unsigned char*>(header.lpData);
  const std::uint32_t step = o.format_.nBlockAlign;
  const bool keyDown = !o.triggered_ && (o.KeyState() & ManualTriggerKey) != 0;
  bool firstEntry = true;
  for (std::uint32_t at = 0; at + step <= header.dwBytesRecorded; at += step) {
    const std::int32_t v = ReadSample(data + at, step);
    windowMin_ = static_cast<std::int16_t>(std::min<std::int32_t>(windowMin_, v));
    windowMax_ = static_cast<std::int16_t>(std::max<std::int32_t>(windowMax_, v));
    if (++inWindow_ < o.decimation_) continue;
    const auto value = static_cast<std::uint16_t>(windowMax_ - windowMin_);
    windowMin_ = 32767;
    windowMax_ = -32768;
    inWindow_ = 0;
    // Once every point is counted no entry is written over them.
    if (o.triggered_ && o.Done()) continue;
    const std::int32_t e = o.peakWrite_;
    o.peakRing_[static_cast<std::size_t>(e - 1)] = value;
    if (e == o.peakSize_) {
      o.peakWrite_ = 1;
      ++wraps_;
    } else {
      o.peakWrite_ = e + 1;
    }
    std::int64_t counted = 2;
    if (!o.triggered_) {
      const bool fires = o.EntryFiresTrigger(value, keyDown && firstEntry);
      firstEntry = false;
      if (!fires) continue;
      o.triggered_ = true;
      o.peakStart_ = e;
      if (o.preTriggerPoints_ > 0) {
        // Entries older than this one that the ring still holds.
        const std::int64_t available = wraps_ == 0 ? e - 1 : o.peakSize_ - 1;
        o.preTriggerPoints_ = static_cast<std::int32_t>(std::min<std::int64_t>(o.preTriggerPoints_, available));
        o.peakStart_ = static_cast<std::int32_t>(((e - 1 - o.preTriggerPoints_) % o.peakSize_ + o.peakSize_) % o.peakSize_) + 1;
      }
      // The capped number of kept points is what counts.
      counted += 2 * std::int64_t{o.preTriggerPoints_};
    }
    const std::int64_t n = std::min<std::int64_t>(counted, o.bytesToRecord_);
    o.bytesToRecord_ -= n;
    o.capturedBytes_ += static_cast<std::uint64_t>(n);
  }
}

// ---- The capture object ----

TWaveInThread::TWaveInThread(KeyStateProc keyState) : keyState_(std::move(keyState)) {}

TWaveInThread::~TWaveInThread() {
  Stop();
  FreeBuffers();
}

bool TWaveInThread::Start(std::uint32_t device, std::int32_t samplesPerSecond, std::int32_t durationMs,
                          std::int32_t extraMs, std::int32_t channels, std::int32_t bits, std::int32_t preTriggerMs,
                          std::int32_t direction, std::int32_t level, bool peakToPeak) {
  Stop();
  FreeBuffers();
  const std::int32_t rate = samplesPerSecond;
  // A rate below 1 leaves no points and no window size.
  if (rate < 1) return false;
  std::int32_t decimation = 1;
  std::int32_t captureRate = rate;
  if (peakToPeak) {
    decimation = PeakToPeakCaptureRate / rate;
    if (decimation < MinimumDecimation) return false;
    captureRate = rate * decimation;
  }
  if (device >= platform::waveInGetNumDevs() || durationMs <= 0 || channels != 1 || (bits != 8 && bits != 16) ||
      (direction != 0 && preTriggerMs < 0))
    return false;
  const std::int64_t points = std::min<std::int64_t>(std::int64_t{durationMs} * rate / 1000 + 1, MaxPoints);

  bool started = false;
  try {
    std::lock_guard lock(lock_);
    preTriggerPoints_ = 0;
    if (direction != 0) {
      const std::int64_t after = FloorDiv(std::int64_t{rate} * (std::int64_t{durationMs} - preTriggerMs), 1000) + 1;
      // A pre-trigger time beyond the duration asks for more than the ring can hold; the trigger
      // caps it at what was held.
      preTriggerPoints_ = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(points - after, 0, std::numeric_limits<std::int32_t>::max()));
    }
    direction_ = direction;
    level_ = level;
    peakToPeak_ = peakToPeak;
    decimation_ = decimation;

    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format_ = {};
    format_.wFormatTag = platform::WAVE_FORMAT_PCM;
    format_.nChannels = static_cast<std::uint16_t>(channels);
    format_.nSamplesPerSec = static_cast<std::uint32_t>(captureRate);
    format_.nBlockAlign = blockAlign;
    format_.nAvgBytesPerSec = static_cast<std::uint32_t>(captureRate) * blockAlign;
    format_.wBitsPerSample = static_cast<std::uint16_t>(bits);
    bytesPerPoint_ = peakToPeak ? 2 : blockAlign;
    pointsPerSecond_ = rate;

    const std::int64_t wanted = peakToPeak ? std::int64_t{captureRate} * 5 : points * blockAlign;
    if (direction == 0) {
      bufferSize_ = static_cast<std::uint32_t>(wanted < 4096 ? std::min<std::int64_t>(wanted, 1024) : 4096);
      bufferCount_ = static_cast<std::int32_t>((wanted + bufferSize_ - 1) / bufferSize_);
      triggered_ = true;
    } else {
      bufferSize_ = wanted < 4096 ? 1024 : 4096;
      bufferCount_ = std::max<std::int32_t>(4, static_cast<std::int32_t>((wanted + bufferSize_ - 1) / bufferSize_) + 2);
      triggered_ = false;
      previousValid_ = false;
    }
    ringBytes_ = static_cast<std::uint32_t>(bufferCount_) * bufferSize_;

    if (peakToPeak) {
      bytesToQueue_ = 0;
      bytesToRecord_ = points * 2;
      peakSize_ = static_cast<std::int32_t>(points + 5);
      peakRing_.assign(static_cast<std::size_t>(peakSize_), 65535);
      peakWrite_ = 1;
      peakStart_ = 1;
    } else {
      bytesToQueue_ = bytesToRecord_ = points * decimation * blockAlign;
    }
    capturedBytes_ = 0;
    buffersAllocated_ = -1;

    ring_.assign(ringBytes_, 0);
    if (extraMs > 0)
      extra_.assign(static_cast<std::size_t>(blockAlign * (std::int64_t{extraMs} * captureRate / 1000 + 1)), 0);
    headers_.assign(static_cast<std::size_t>(bufferCount_), platform::WAVEHDR{});
    queue_.Clear();
    if (platform::waveInOpen(&wave_, device, &format_, queue_, reinterpret_cast<std::uintptr_t>(this)) ==
        platform::MMSYSERR_NOERROR) {
      if (peakToPeak) {
        thread_ = std::make_unique<twaveThreadPeakToPeak>(*this);
      } else {
        thread_ = std::make_unique<twaveThreadNormal>(*this);
      }
      thread_->Start();
      if (!extra_.empty()) {
        extraHeader_ = {};
        extraHeader_.lpData = reinterpret_cast<char*>(extra_.data());
        extraHeader_.dwBufferLength = static_cast<std::uint32_t>(extra_.size());
        extraHeader_.dwUser = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(ExtraIndex));
        platform::waveInPrepareHeader(wave_, &extraHeader_, sizeof extraHeader_);
        platform::waveInAddBuffer(wave_, &extraHeader_, sizeof extraHeader_);
      }
      for (std::int32_t i = 0; i < bufferCount_; ++i) QueueBuffer(headers_[static_cast<std::size_t>(i)], i);
      readPosition_ = 0;
      started = platform::waveInStart(wave_) == platform::MMSYSERR_NOERROR && !thread_->Finished();
    }
  } catch (const std::bad_alloc&) {
    started = false;
  } catch (const std::system_error&) {
    started = false;
  }
  if (started) return true;
  Stop();
  FreeBuffers();
  return false;
}

bool TWaveInThread::QueueBuffer(platform::WAVEHDR& header, std::int32_t index) {
  std::int64_t length = bufferSize_;
  if (triggered_ && !peakToPeak_) {
    length = std::min<std::int64_t>(length, std::max<std::int64_t>(0, bytesToQueue_));
    bytesToQueue_ -= length;
  }
  if (length <= 0) return false;
  header = {};
  header.lpData = reinterpret_cast<char*>(ring_.data()) + static_cast<std::size_t>(index) * bufferSize_;
  header.dwBufferLength = static_cast<std::uint32_t>(length);
  header.dwUser = static_cast<std::uintptr_t>(index);
  platform::waveInPrepareHeader(wave_, &header, sizeof header);
  return platform::waveInAddBuffer(wave_, &header, sizeof header) == platform::MMSYSERR_NOERROR;
}

bool TWaveInThread::Stop() {
  platform::HWAVEIN wave = 0;
  bool hadThread = false;
  {
    std::lock_guard lock(lock_);
    wave = wave_;
    hadThread = thread_ != nullptr;
  }
  if (wave != 0) platform::waveInStop(wave);
  // Asked to end and waited for: a thread that waits at most 1 ms at a time always ends.
  if (hadThread) {
    thread_->Terminate();
    thread_->WaitFor();
  }
  std::lock_guard lock(lock_);
  thread_.reset();
  if (wave != 0) {
    platform::waveInReset(wave);
    for (platform::WAVEHDR& header : headers_) platform::waveInUnprepareHeader(wave, &header, sizeof header);
    platform::waveInUnprepareHeader(wave, &extraHeader_, sizeof extraHeader_);
    platform::waveInClose(wave);
    wave_ = 0;
  }
  triggered_ = true;
  return hadThread;
}

void TWaveInThread::FreeBuffers() {
  // A wave input still open holds the buffers: it is closed first.
  Stop();
  std::lock_guard lock(lock_);
  std::vector<unsigned char>().swap(ring_);
  std::vector<unsigned char>().swap(extra_);
  std::vector<std::uint16_t>().swap(peakRing_);
  std::vector<platform::WAVEHDR>().swap(headers_);
  buffersAllocated_ = 0;
}

std::uint32_t TWaveInThread::CountLocked() const {
  if (buffersAllocated_ == 0 || !triggered_ || bytesPerPoint_ == 0) return 0;
  return static_cast<std::uint32_t>(capturedBytes_ / bytesPerPoint_);
}

std::uint32_t TWaveInThread::Count() {
  std::lock_guard lock(lock_);
  return CountLocked();
}

bool TWaveInThread::IsRunning() {
  std::lock_guard lock(lock_);
  return thread_ && !thread_->Finished();
}

bool TWaveInThread::Triggered() {
  std::lock_guard lock(lock_);
  return triggered_;
}

std::int32_t TWaveInThread::PreTriggerPoints() {
  std::lock_guard lock(lock_);
  return preTriggerPoints_;
}

std::int32_t TWaveInThread::Sample(std::int64_t i) {
  // The points up to Count are no longer written: they are read without the lock.
  const std::uint32_t count = Count();
  if (i < 1) i = count;
  if (i < 1 || i > count) return peakToPeak_ ? 1 : 0;
  if (peakToPeak_) {
    const std::int64_t entry = (peakStart_ - 1 + (i - 1)) % peakSize_;
    return peakRing_[static_cast<std::size_t>(entry)];
  }
  const std::uint64_t at = (std::uint64_t{readPosition_} + std::uint64_t(i - 1) * bytesPerPoint_) % ringBytes_;
  if (bytesPerPoint_ == 1) return ring_[at];
  if (bytesPerPoint_ == 2)
    return static_cast<std::int16_t>(ring_[at] | ring_[(at + 1) % ringBytes_] << 8);
  return 0;
}

double TWaveInThread::Time(std::int64_t i) {
  const std::uint32_t count = Count();
  if (i < 1 || i > count) return 0.0;
  return static_cast<double>(i - 1 - preTriggerPoints_) / pointsPerSecond_;
}

std::int64_t TWaveInThread::SearchTrigger(const unsigned char* data, std::uint32_t bytes) {
  if ((KeyState() & ManualTriggerKey) != 0) {
    triggered_ = true;
    return 0;
  }
  const std::uint32_t step = format_.nBlockAlign;
  for (std::uint32_t at = 0; at + step <= bytes; at += step) {
    if (Compare(ReadSample(data + at, step))) {
      triggered_ = true;
      return at;
    }
  }
  return -1;
}

bool TWaveInThread::EntryFiresTrigger(std::int32_t entry, bool keyDown) {
  if (keyDown) {
    previousSample_ = entry;
    previousValid_ = true;
    return true;
  }
  return Compare(entry);
}

bool TWaveInThread::Compare(std::int32_t value) {
  const bool fires = previousValid_ && ((direction_ > 0 && previousSample_ < level_ && level_ <= value) ||
                                        (direction_ < 0 && level_ < previousSample_ && value <= level_));
  previousSample_ = value;
  previousValid_ = true;
  return fires;
}

}  // namespace bexilsndce
