/*
 * Drives the waveIn calls as a program would: open, prepare and add buffers, start, take
 * completion messages from the queue, then reset and close. Most tests run on the fixture's
 * virtual clock, where time passes only when a test advances it or waits in Next, so completion
 * times can be checked exactly. The counting source makes each sample equal its own number, so a
 * buffer's content shows which part of the stream it got. At 1000 Hz a sample lasts 1 ms, and
 * sample numbers read as milliseconds of recording. One test uses a speeded-up real clock instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/wave/tests/WaveFixture.h"

using namespace platform;

namespace {

// What CountingSource yields from sample `first` on, for comparison with Buffer::Samples.
std::vector<std::int16_t> Counting(std::int16_t first, std::size_t count) {
  std::vector<std::int16_t> v(count);
  std::iota(v.begin(), v.end(), first);
  return v;
}

}  // namespace

TEST(WaveInput, TheSourceDecidesTheDevicesAndWhetherOpensSucceed) {
  struct Case {
    SoundSourceKind source;
    std::uint32_t devices;
    MMRESULT open0, open1;
  };
  // Silence and None differ in the device count: a silent input still exists and opens. FailOpen
  // reports a device too, but opening it gives a general error, not a bad device number.
  const Case cases[] = {
      {SoundSourceKind::Tone, 1, MMSYSERR_NOERROR, MMSYSERR_BADDEVICEID},
      {SoundSourceKind::Silence, 1, MMSYSERR_NOERROR, MMSYSERR_BADDEVICEID},
      {SoundSourceKind::None, 0, MMSYSERR_BADDEVICEID, MMSYSERR_BADDEVICEID},
      {SoundSourceKind::FailOpen, 1, MMSYSERR_ERROR, MMSYSERR_BADDEVICEID},
  };
  const WAVEFORMATEX format = PcmFormat(8000);
  for (const Case& c : cases) {
    SoundConfig config;
    config.source = c.source;
    ScopedWaveInput input(config);
    WaveQueue queue;
    EXPECT_EQ(waveInGetNumDevs(), c.devices);
    for (std::uint32_t device : {0u, 1u}) {
      // A nonzero start value shows that a failed open clears the handle.
      HWAVEIN h = 99;
      const MMRESULT r = waveInOpen(&h, device, &format, queue, 0);
      EXPECT_EQ(r, device == 0 ? c.open0 : c.open1) << "source " << int(c.source) << " device " << device;
      if (r == MMSYSERR_NOERROR) {
        EXPECT_NE(h, 0u);
        EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
      } else {
        EXPECT_EQ(h, 0u);
      }
    }
  }
}

TEST(WaveInput, OnlyMonoPcmOf8Or16BitsAtWholeRatesUpTo44100Opens) {
  ScopedWaveInput input(std::make_shared<CountingSource>());
  // Spoils one field of an otherwise good format, so that a refusal can only come from that field.
  auto with = [](auto change) {
    WAVEFORMATEX f = PcmFormat(8000);
    change(f);
    return f;
  };
  struct Case {
    WAVEFORMATEX format;
    bool opens;
  };
  // PcmFormat derives the block align and byte rate, so the 24-bit and stereo rows are consistent
  // in themselves and refused for their bits or channels. The last two rows break a derived field:
  // 8000 Hz, 16-bit mono needs an align of 2 and 16000 bytes per second.
  const Case cases[] = {
      {PcmFormat(1), true},
      {PcmFormat(44100), true},
      {PcmFormat(11025, 8), true},
      {PcmFormat(0), false},
      {PcmFormat(44101), false},
      {PcmFormat(8000, 24), false},
      {PcmFormat(8000, 16, 2), false},
      {with([](WAVEFORMATEX& f) { f.wFormatTag = 3; }), false},
      {with([](WAVEFORMATEX& f) { f.nBlockAlign = 4; }), false},
      {with([](WAVEFORMATEX& f) { f.nAvgBytesPerSec = 8000; }), false},
  };
  for (const Case& c : cases) {
    WaveQueue queue;
    HWAVEIN h = 0;
    const MMRESULT r = waveInOpen(&h, 0, &c.format, queue, 0);
    EXPECT_EQ(r, c.opens ? MMSYSERR_NOERROR : WAVERR_BADFORMAT)
        << c.format.nSamplesPerSec << " Hz, " << c.format.wBitsPerSample << " bits, " << c.format.nChannels << " ch";
    if (r == MMSYSERR_NOERROR) waveInClose(h);
  }
}

TEST_F(WaveTest, BuffersFillInTheOrderAddedAndComeBackWithTheirHeaders) {
  Open(1000);
  Buffer a(200, 0), b(200, 1), c(101, 2);  // the last holds 50 whole samples
  Add(a);
  Add(b);
  Add(c);
  ASSERT_EQ(waveInStart(handle), MMSYSERR_NOERROR);
  for (Buffer* expected : {&a, &b, &c}) {
    WAVEHDR* h = Next();
    ASSERT_EQ(h, &expected->header);
    EXPECT_EQ(h->lpData, expected->data.data());
    EXPECT_EQ(h->dwUser, expected->header.dwUser);
    // The prepared flag outlives completion, which is why the buffer can be added again below
    // without another prepare.
    EXPECT_EQ(h->dwFlags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
  }
  EXPECT_EQ(a.header.dwBytesRecorded, 200u);
  EXPECT_EQ(c.header.dwBytesRecorded, 100u);
  EXPECT_EQ(a.Samples(), Counting(0, 100));
  EXPECT_EQ(b.Samples(), Counting(100, 100));
  EXPECT_EQ(c.Samples(), Counting(200, 50));

  // Added again, a buffer goes on with the next sample.
  ASSERT_EQ(waveInAddBuffer(handle, &a.header, sizeof a.header), MMSYSERR_NOERROR);
  // The three buffers took 100 + 100 + 50 samples, so this one starts at 250.
  ASSERT_EQ(Next(), &a.header);
  EXPECT_EQ(a.Samples(), Counting(250, 100));
}

TEST_F(WaveTest, ABufferCompletesWhenItsLastSampleIsHeardAndAStreamWaitsForBuffers) {
  Open(1000);
  Buffer a(200), b(200);
  Add(a);
  const std::uint64_t start = clock.Microseconds();
  waveInStart(handle);
  // 200 bytes are 100 samples, due at 100 ms: nothing may come in the first 99 ms, and the buffer
  // must come in the one after.
  EXPECT_EQ(Next(99), nullptr);
  ASSERT_EQ(Next(1), &a.header);
  EXPECT_EQ(clock.Microseconds() - start, 100000u);

  // A second without a buffer loses nothing: the next one goes on from sample 100, from now.
  clock.Advance(1000);
  Add(b);
  // Measured from the add, not from the start: the idle second must neither shorten the wait nor
  // skip samples.
  const std::uint64_t added = clock.Microseconds();
  ASSERT_EQ(Next(), &b.header);
  EXPECT_EQ(clock.Microseconds() - added, 100000u);
  EXPECT_EQ(b.Samples(), Counting(100, 100));
}

TEST_F(WaveTest, StopReturnsThePartlyFilledBufferAndResetEveryQueuedOne) {
  Open(1000);
  Buffer a(200, 0), b(200, 1), c(200, 2);
  Add(a);
  Add(b);
  Add(c);
  waveInStart(handle);
  clock.Advance(30);
  ASSERT_EQ(waveInStop(handle), MMSYSERR_NOERROR);
  // A wait of 0 takes only what is already queued, so the message must have been posted by the
  // time waveInStop returns.
  ASSERT_EQ(Next(0), &a.header);
  EXPECT_EQ(a.Samples(), Counting(0, 30));
  // This wait also moves the clock on by a second; b starting at sample 30 below shows that
  // stopped time is not counted.
  EXPECT_EQ(Next(1000), nullptr) << "a stopped input records nothing";
  EXPECT_EQ(b.header.dwFlags & WHDR_INQUEUE, WHDR_INQUEUE) << "the empty buffers stay queued";

  // Started again it goes on with the next sample; a reset returns every queued buffer.
  waveInStart(handle);
  ASSERT_EQ(Next(), &b.header);
  EXPECT_EQ(b.Samples(), Counting(30, 100));
  clock.Advance(40);
  ASSERT_EQ(waveInReset(handle), MMSYSERR_NOERROR);
  // b ended with sample 129, so the 40 ms before the reset put samples 130 to 169 into c.
  ASSERT_EQ(Next(0), &c.header);
  EXPECT_EQ(c.Samples(), Counting(130, 40));
  EXPECT_EQ(Next(0), nullptr);

  // After a reset the stream begins again at sample 0.
  ASSERT_EQ(waveInAddBuffer(handle, &a.header, sizeof a.header), MMSYSERR_NOERROR);
  waveInStart(handle);
  ASSERT_EQ(Next(), &a.header);
  EXPECT_EQ(a.Samples(), Counting(0, 100));
}

TEST_F(WaveTest, QueuedBuffersHoldOffCloseAndUnprepareAndBadAddsAreRefused) {
  Open(1000);
  // One byte cannot hold a 16-bit sample. The unprepared buffer has a good length, so only the
  // missing prepare can refuse it.
  Buffer a(200), tooShort(1), unprepared(200);
  Add(a);
  EXPECT_EQ(waveInAddBuffer(handle, &a.header, sizeof a.header), MMSYSERR_INVALPARAM) << "already queued";
  EXPECT_EQ(waveInAddBuffer(handle, &unprepared.header, sizeof unprepared.header), WAVERR_UNPREPARED);
  waveInPrepareHeader(handle, &tooShort.header, sizeof tooShort.header);
  EXPECT_EQ(waveInAddBuffer(handle, &tooShort.header, sizeof tooShort.header), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveInUnprepareHeader(handle, &a.header, sizeof a.header), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveInClose(handle), WAVERR_STILLPLAYING);

  // The input was never started, so the reset hands the buffer back with nothing recorded.
  waveInReset(handle);
  ASSERT_EQ(Next(0), &a.header);
  EXPECT_EQ(a.header.dwBytesRecorded, 0u);
  EXPECT_EQ(waveInUnprepareHeader(handle, &a.header, sizeof a.header), MMSYSERR_NOERROR);
  EXPECT_EQ(waveInClose(handle), MMSYSERR_NOERROR);
  // Open and Next have already taken the open and data messages, so the close message is next in
  // the queue.
  WaveMessage closed;
  ASSERT_TRUE(queue.Take(closed));
  EXPECT_EQ(closed.message, MM_WIM_CLOSE);
  EXPECT_EQ(waveInStart(handle), MMSYSERR_INVALHANDLE);
  // Keeps TearDown from resetting and closing a handle that is already closed.
  handle = 0;
}

TEST_F(WaveTest, EightBitCapturesTakeTheHighByteUnsigned) {
  struct Fixed final : WaveSource {
    void Fill(std::uint64_t, std::uint32_t, std::span<std::int16_t> out) const override {
      const std::int16_t values[] = {-32768, -1, 0, 255, 256, 32767};
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = values[i % 6];
    }
  };
  ScopedWaveInput fixed(std::make_shared<Fixed>());
  Open(1000, 8);
  Buffer a(6);
  Add(a);
  waveInStart(handle);
  ASSERT_EQ(Next(), &a.header);
  // Each value is the sample's high byte plus 128: -1 has high byte -1 and gives 127, 0 and 255
  // both have 0 and give 128, and 256 has 1 and gives 129.
  const std::vector<unsigned char> expected = {0, 127, 128, 128, 129, 255};
  EXPECT_EQ(std::vector<unsigned char>(a.data.begin(), a.data.end()), expected);
}

TEST_F(WaveTest, EachOpenIsAStreamOfItsOwn) {
  Open(1000);
  Buffer a(200);
  Add(a);
  waveInStart(handle);
  clock.Advance(500);

  WaveQueue other;
  Buffer b(200);
  const HWAVEIN second = StartCapture(other, 1000, {&b}, 5);
  ASSERT_NE(second, 0u);
  clock.Advance(100);
  WaveMessage m;
  // StartCapture leaves the open message in the queue, so it is skipped here.
  while (other.Take(m) && m.message != MM_WIM_DATA) {
  }
  ASSERT_EQ(m.header, &b.header);
  EXPECT_EQ(b.Samples(), Counting(0, 100));
  // Next also checks the handle and the instance 77, so a message of the second stream, opened
  // with 5, would fail here.
  ASSERT_EQ(Next(0), &a.header);
  EXPECT_EQ(a.Samples(), Counting(0, 100));
  waveInReset(second);
  EXPECT_EQ(waveInClose(second), MMSYSERR_NOERROR);
}

TEST_F(WaveTest, AddingABufferNeverWaitsWhileTheSourceMakesSamples) {
  // A source that holds the producer inside Fill until told.
  struct Held final : WaveSource {
    void Fill(std::uint64_t, std::uint32_t, std::span<std::int16_t> out) const override {
      std::unique_lock lock(mutex);
      entered = true;
      changed.notify_all();
      // Waiting lets go of the mutex, so the test can see `entered` and set `released` while Fill
      // is held.
      changed.wait(lock, [this] { return released; });
      std::fill(out.begin(), out.end(), std::int16_t{7});
    }
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable bool entered = false;
    mutable bool released = false;
  };
  auto held = std::make_shared<Held>();
  ScopedWaveInput input(held);
  Open(1000);
  Buffer a(200), b(200);
  Add(a);
  waveInStart(handle);
  // On a thread of its own, because this call is held in Fill while the test's thread has to add b
  // and then release it.
  std::thread producer([this] { clock.Advance(100); });  // completes a, inside Fill
  {
    std::unique_lock lock(held->mutex);
    // Without this wait the add could run before Fill is entered and prove nothing.
    held->changed.wait(lock, [&] { return held->entered; });
  }
  // Fill is released only further down, so an add that waited for it would hang the test here
  // instead of failing a check.
  Add(b);  // returns while the producer is held
  EXPECT_EQ(b.header.dwFlags & WHDR_INQUEUE, WHDR_INQUEUE);
  {
    // Set under the mutex, so that the change cannot fall between Fill's check and its wait and
    // the wake-up be lost.
    std::lock_guard lock(held->mutex);
    held->released = true;
  }
  held->changed.notify_all();
  producer.join();
  ASSERT_EQ(Next(0), &a.header);
  EXPECT_EQ(a.Samples(), std::vector<std::int16_t>(100, 7));
  waveInReset(handle);
}

TEST_F(WaveTest, HooksStallDeliveryOrFailAdds) {
  Open(1000);
  Buffer a(200), b(200);
  SetWaveFault(WaveFault::Stall);
  Add(a);
  waveInStart(handle);
  EXPECT_EQ(Next(5000), nullptr) << "a stalled input delivers nothing";
  waveInStop(handle);
  EXPECT_EQ(Next(0), nullptr) << "and has nothing to return at a stop";
  waveInReset(handle);
  ASSERT_EQ(Next(0), &a.header) << "a reset still returns the buffers";

  SetWaveFault(WaveFault::FailAdd);
  // Prepared first, so that the error comes from the hook and not from a missing prepare.
  waveInPrepareHeader(handle, &b.header, sizeof b.header);
  EXPECT_EQ(waveInAddBuffer(handle, &b.header, sizeof b.header), MMSYSERR_ERROR);
  SetWaveFault(WaveFault::None);
  // The same header is accepted once the hook is off, so the failed add did not leave it queued.
  EXPECT_EQ(waveInAddBuffer(handle, &b.header, sizeof b.header), MMSYSERR_NOERROR);
  waveInStart(handle);
  ASSERT_EQ(Next(), &b.header);
  EXPECT_EQ(b.Samples(), Counting(0, 100));
}

TEST(WaveInput, OnTheRealClockBuffersComeInRealTime) {
  // Twenty times faster than steady time: 100 samples at 1000 Hz in about 5 ms.
  RealClock fast(20);
  ScopedClock scoped(fast);
  ScopedWaveInput input(std::make_shared<CountingSource>());
  WaveQueue queue;
  Buffer a(200), b(200);
  const std::uint64_t start = fast.Microseconds();
  const HWAVEIN h = StartCapture(queue, 1000, {&a, &b});
  ASSERT_NE(h, 0u);
  int data = 0;
  // The bound on the waits ends the test if a buffer never arrives; the open message passes
  // through without being counted.
  for (int waits = 0; data < 2 && waits < 100; ++waits) {
    WaveMessage m;
    if (!queue.Take(m)) {
      queue.Wait(1000);
      continue;
    }
    if (m.message == MM_WIM_DATA) ++data;
  }
  ASSERT_EQ(data, 2);
  // Only a lower bound, since a busy host may deliver late but the input must not deliver early.
  EXPECT_GE(fast.Microseconds() - start, 200000u) << "two buffers of 100 ms each";
  EXPECT_EQ(b.Samples(), Counting(100, 100));
  waveInReset(h);
  EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
}
