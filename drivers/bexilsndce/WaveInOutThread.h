#pragma once
// The capture objects of the sound driver: a ring of wave buffers recorded on a thread of its
// own, either as raw samples or as one peak-to-peak value per window of samples, optionally
// waiting for a trigger level with a window of points kept from before it. The host's thread
// reads the counters through the object's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/wave/WaveIn.h"

namespace bexilsndce {

// The device keys' state bits; 0x10 is the manual trigger.
using KeyStateProc = std::function<std::int32_t()>;
inline constexpr std::int32_t ManualTriggerKey = 0x10;

class TWaveInThread;

// The capture thread: takes the completed buffers from the owner's queue, at most 1 ms of
// waiting at a time, until asked to end or until the capture has counted all its points.
class TWaveThread {
public:
  explicit TWaveThread(TWaveInThread& owner) : owner_(owner) {}
  virtual ~TWaveThread();
  TWaveThread(const TWaveThread&) = delete;
  TWaveThread& operator=(const TWaveThread&) = delete;

  void Start();
  void Terminate() { terminated_ = true; }
  void WaitFor();
  bool Finished() const { return finished_; }

protected:
  // With the owner's lock held: one completed buffer of the ring.
  virtual void Process(const platform::WAVEHDR& header) = 0;
  TWaveInThread& owner_;

private:
  void Execute();

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// Sample mode: the ring holds the points themselves.
class twaveThreadNormal final : public TWaveThread {
public:
  using TWaveThread::TWaveThread;

private:
  void Process(const platform::WAVEHDR& header) override;
  bool wrapped_ = false;
  std::int32_t lastIndex_ = 0;
};

// Peak-to-peak mode: each window of `decimation` samples becomes one entry of its own ring.
class twaveThreadPeakToPeak final : public TWaveThread {
public:
  using TWaveThread::TWaveThread;

private:
  void Process(const platform::WAVEHDR& header) override;
  std::int16_t windowMin_ = 32767;
  std::int16_t windowMax_ = -32768;
  std::int32_t inWindow_ = 0;
  std::int32_t wraps_ = 0;
};

class TWaveInThread {
public:
  // keyState: read by the trigger search; none reads as no key down.
  explicit TWaveInThread(KeyStateProc keyState = {});
  ~TWaveInThread();
  TWaveInThread(const TWaveInThread&) = delete;
  TWaveInThread& operator=(const TWaveInThread&) = delete;

  // samplesPerSecond: the rate of the points; durationMs, extraMs, preTriggerMs in ms;
  // direction > 0 rising, < 0 falling, 0 no trigger; level in raw units. False, with nothing
  // left open, for an argument it cannot take or a device or allocation that fails.
  bool Start(std::uint32_t device, std::int32_t samplesPerSecond, std::int32_t durationMs, std::int32_t extraMs,
             std::int32_t channels, std::int32_t bits, std::int32_t preTriggerMs, std::int32_t direction,
             std::int32_t level, bool peakToPeak);
  // Ends the thread and closes the wave input; false when there was no thread.
  bool Stop();
  // Stops the capture first when it is still open.
  void FreeBuffers();

  std::uint32_t Count();
  bool IsRunning();
  bool Triggered();
  // Point i, 1-based; i < 1 is the newest. Outside the counted points: 0 (peak-to-peak: 1).
  std::int32_t Sample(std::int64_t i);
  // Seconds from the trigger; 0.0 outside the counted points.
  double Time(std::int64_t i);

  // For tests: the sizes Start chose.
  std::uint32_t BufferSize() const { return bufferSize_; }
  std::int32_t BufferCount() const { return bufferCount_; }
  std::uint32_t RingBytes() const { return ringBytes_; }
  std::int32_t PreTriggerPoints();

private:
  friend class TWaveThread;
  friend class twaveThreadNormal;
  friend class twaveThreadPeakToPeak;

  // With the lock: the buffer back into the wave input; false when nothing was queued.
  bool QueueBuffer(platform::WAVEHDR& header, std::int32_t index);
  // With the lock: the byte offset of the sample that fires the trigger, or -1.
  std::int64_t SearchTrigger(const unsigned char* data, std::uint32_t bytes);
  // With the lock: whether an entry of the peak-to-peak ring fires the trigger.
  bool EntryFiresTrigger(std::int32_t entry, bool keyDown);
  bool Compare(std::int32_t value);
  std::int32_t KeyState() const { return keyState_ ? keyState_() : 0; }
  // With the lock: the capture has counted every point it was asked for.
  bool Done() const { return bytesToRecord_ == 0; }
  std::uint32_t CountLocked() const;

  const KeyStateProc keyState_;

  std::uint32_t bufferSize_ = 0;
  std::int32_t buffersAllocated_ = 0;
  std::unique_ptr<TWaveThread> thread_;
  std::mutex lock_;
  platform::WaveQueue queue_;

  std::int32_t bufferCount_ = 0;
  std::uint64_t capturedBytes_ = 0;
  std::uint32_t readPosition_ = 0;  // byte offset of point 1 in the ring
  std::uint32_t ringBytes_ = 0;
  std::vector<unsigned char> ring_;
  std::vector<unsigned char> extra_;
  platform::HWAVEIN wave_ = 0;
  std::vector<platform::WAVEHDR> headers_;
  platform::WAVEHDR extraHeader_{};
  platform::WAVEFORMATEX format_{};
  std::int64_t bytesToQueue_ = 0;
  std::int64_t bytesToRecord_ = 0;
  std::uint32_t bytesPerPoint_ = 0;
  std::int32_t pointsPerSecond_ = 0;
  std::int32_t preTriggerPoints_ = 0;
  std::int32_t direction_ = 0;
  std::int32_t level_ = 0;
  bool triggered_ = true;
  std::int32_t previousSample_ = 0;
  bool previousValid_ = false;
  std::vector<std::uint16_t> peakRing_;  // entries 1..size at [0..size-1]
  std::int32_t peakSize_ = 0;
  std::int32_t peakWrite_ = 1;
  std::int32_t peakStart_ = 1;
  std::int32_t decimation_ = 1;
  bool peakToPeak_ = false;
};

}  // namespace bexilsndce
