#include "platform/wave/SimulatedCapture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ce/Clock.h"

namespace platform::detail {

namespace {

// Sample k of the stream is due (has been heard) once the clock has passed the end of its
// sample period. A buffer completes when its last sample is due; while no buffer is queued the
// stream waits instead of losing samples, so what a buffer holds never depends on timing.
class SimulatedCapture final : public CaptureStream, public std::enable_shared_from_this<SimulatedCapture> {
public:
  SimulatedCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue, std::uintptr_t instance,
                   std::shared_ptr<const WaveSource> source)
      : CaptureStream(handle, format, queue, instance), clock_(CurrentClock()), source_(std::move(source)) {}

private:
  std::uint32_t Rate() const { return format_.nSamplesPerSec; }

  // The clock time at which `samples` samples since the base have been heard.
  std::uint64_t DueAt(std::uint64_t sampleEnd) const {
    return baseUs_ + ((sampleEnd - baseSample_) * 1'000'000 + Rate() - 1) / Rate();
  }

  // How many samples have been heard by `now`.
  std::uint64_t HeardBy(std::uint64_t now) const {
    return now <= baseUs_ ? baseSample_ : baseSample_ + (now - baseUs_) * Rate() / 1'000'000;
  }

  void Rebase(std::uint64_t now) {
    baseUs_ = now;
    baseSample_ = next_;
  }

  void OnStart() override {
    Rebase(clock_.Microseconds());
    Schedule();
  }

  void OnAdded(bool queueWasEmpty) override {
    if (!running_) return;
    // A stream that waited for a buffer goes on from now.
    if (queueWasEmpty && !producing_) {
      const std::uint64_t now = clock_.Microseconds();
      if (HeardBy(now) > next_) Rebase(now);
    }
    Schedule();
  }

  void OnStop() override {
    if (!buffers_.empty() && CurrentWaveFault() != WaveFault::Stall) {
      WAVEHDR* head = buffers_.front();
      const std::uint64_t heard = HeardBy(clock_.Microseconds());
      const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(
          heard > next_ ? heard - next_ : 0, Capacity(head)));
      if (count > 0) {
        std::vector<std::int16_t> samples(count);
        source_->Fill(next_, Rate(), samples);
        WriteSamples(format_, samples.data(), count, head->lpData);
        next_ += count;
        CompleteHead(count * format_.nBlockAlign);
      }
    }
    Cancel();
  }

  void OnReset() override {
    Cancel();
    next_ = 0;
  }

  void OnClose() override { Cancel(); }

  void Quiesce() override {
    TimerId id = 0;
    {
      std::lock_guard lock(mutex_);
      id = std::exchange(cancelled_, 0);
    }
    // Without the lock: on the real clock a cancel waits for a callback that is running.
    if (id != 0) clock_.CancelTimer(id);
  }

  void Cancel() {
    ++generation_;
    if (timer_ != 0) cancelled_ = timer_;
    timer_ = 0;
  }

  // With the lock: a timer for the head buffer's completion, unless one is pending.
  void Schedule() {
    if (!running_ || buffers_.empty() || timer_ != 0 || producing_ || CurrentWaveFault() == WaveFault::Stall) return;
    const std::uint64_t due = DueAt(next_ + Capacity(buffers_.front()));
    const std::uint64_t now = clock_.Microseconds();
    const std::uint64_t delay = due > now ? (due - now + 999) / 1000 : 0;
    const std::uint64_t generation = generation_;
    std::weak_ptr<SimulatedCapture> self = weak_from_this();
    timer_ = clock_.StartTimer(static_cast<std::uint32_t>(std::min<std::uint64_t>(delay, 0xFFFFFFF0)),
                               [self, generation] {
                                 if (auto capture = self.lock()) capture->Deliver(generation);
                               });
  }

  // Completes the head buffer. The samples are made without the lock, so that adding a buffer
  // never waits on the source.
  void Deliver(std::uint64_t generation) {
    WAVEHDR* head = nullptr;
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
      timer_ = 0;
      if (!running_ || buffers_.empty() || CurrentWaveFault() == WaveFault::Stall) return;
      head = buffers_.front();
      first = next_;
      count = Capacity(head);
      if (clock_.Microseconds() < DueAt(first + count)) {
        Schedule();
        return;
      }
      producing_ = true;
    }
    std::vector<std::int16_t> samples(count);
    source_->Fill(first, Rate(), samples);
    std::lock_guard lock(mutex_);
    producing_ = false;
    // A stop or reset meanwhile has handed the buffer back itself.
    if (generation == generation_ && running_ && !buffers_.empty() && buffers_.front() == head && next_ == first) {
      WriteSamples(format_, samples.data(), count, head->lpData);
      next_ += count;
      CompleteHead(count * format_.nBlockAlign);
    }
    Schedule();
  }

  Clock& clock_;
  const std::shared_ptr<const WaveSource> source_;
  std::uint64_t next_ = 0;        // the next sample to deliver
  std::uint64_t baseUs_ = 0;      // sample baseSample_ begins at this clock time
  std::uint64_t baseSample_ = 0;
  TimerId timer_ = 0;
  TimerId cancelled_ = 0;
  std::uint64_t generation_ = 0;  // moves on at every stop, reset and close
  bool producing_ = false;
};

}  // namespace

std::shared_ptr<CaptureStream> OpenSimulatedCapture(HWAVEIN handle, const WAVEFORMATEX& format, WaveQueue& queue,
                                                    std::uintptr_t instance, std::shared_ptr<const WaveSource> source) {
  return std::make_shared<SimulatedCapture>(handle, format, queue, instance, std::move(source));
}

}  // namespace platform::detail
