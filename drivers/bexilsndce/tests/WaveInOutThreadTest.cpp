#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "drivers/bexilsndce/tests/CaptureFixture.h"
#include "platform/wave/WaveSource.h"
#include "testing/DeviceRoot.h"

using bexilsndce::TWaveInThread;
using namespace platform;

namespace {

// A mono 16-bit WAV image of these samples.
std::string WavImage(const std::vector<std::int16_t>& samples) {
  auto put = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string s = "RIFF";
  put(s, static_cast<std::uint32_t>(36 + samples.size() * 2), 4);
  s += "WAVEfmt ";
  put(s, 16, 4);
  put(s, 1, 2);
  put(s, 1, 2);
  put(s, 1000, 4);
  put(s, 2000, 4);
  put(s, 2, 2);
  put(s, 16, 2);
  s += "data";
  put(s, static_cast<std::uint32_t>(samples.size() * 2), 4);
  for (std::int16_t v : samples) put(s, static_cast<std::uint16_t>(v), 2);
  return s;
}

}  // namespace

TEST_F(CaptureTest, A1000msToneAt8000HzIsCapturedSampleExactInItsFourBuffers) {
  ScopedWaveInput input(std::make_shared<ToneSource>(440, 0.5));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 8000, 1000, 0, 1, 16, 0, 0, 0, false));
  EXPECT_EQ(capture.BufferSize(), 4096u);
  EXPECT_EQ(capture.BufferCount(), 4);
  EXPECT_EQ(capture.RingBytes(), 16384u);
  EXPECT_TRUE(capture.Triggered()) << "at once without a trigger";
  ASSERT_TRUE(WaitForEnd(capture));

  ASSERT_EQ(capture.Count(), 8001u);
  std::vector<std::int16_t> expected(8001);
  ToneSource(440, 0.5).Fill(0, 8000, expected);
  for (std::int64_t i = 1; i <= 8001; ++i) ASSERT_EQ(capture.Sample(i), expected[i - 1]) << "point " << i;
  EXPECT_EQ(capture.Time(1), 0.0);
  EXPECT_EQ(capture.Time(8001), 1.0);
  EXPECT_EQ(capture.Sample(0), expected[8000]) << "below 1: the newest point";
  EXPECT_EQ(capture.Sample(-5), expected[8000]);
  EXPECT_EQ(capture.Sample(8002), 0);
  EXPECT_EQ(capture.Time(8002), 0.0);
  EXPECT_EQ(capture.Time(0), 0.0);
  EXPECT_TRUE(capture.Stop()) << "the thread ended by itself, its object is still there";
  EXPECT_EQ(capture.Count(), 8001u) << "the points stay until the buffers are freed";
  capture.FreeBuffers();
  EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(CaptureTest, StartRefusesWhatItCannotCapture) {
  ScopedWaveInput input(std::make_shared<ToneSource>(440, 0.5));
  struct Case {
    const char* what;
    std::int32_t rate, duration, channels, bits, pre, direction;
    bool peakToPeak;
  };
  const Case cases[] = {
      {"rate 0", 0, 1000, 1, 16, 0, 0, false},
      {"rate 0, peak-to-peak", 0, 1000, 1, 16, 0, 0, true},
      {"negative rate", -8000, 1000, 1, 16, 0, 0, false},
      {"peak-to-peak above 441 Hz", 500, 1000, 1, 16, 0, 0, true},
      {"above 44100 Hz", 48000, 1000, 1, 16, 0, 0, false},
      {"no duration", 8000, 0, 1, 16, 0, 0, false},
      {"two channels", 8000, 1000, 2, 16, 0, 0, false},
      {"12 bits", 8000, 1000, 1, 12, 0, 0, false},
      {"a trigger with a negative pre-trigger time", 8000, 1000, 1, 16, -1, 1, false},
  };
  for (const Case& c : cases) {
    TWaveInThread capture;
    EXPECT_FALSE(capture.Start(0, c.rate, c.duration, 0, c.channels, c.bits, c.pre, c.direction, 0, c.peakToPeak))
        << c.what;
    EXPECT_FALSE(capture.IsRunning()) << c.what;
    EXPECT_EQ(capture.Count(), 0u) << c.what;
    EXPECT_FALSE(capture.Stop()) << c.what << ": nothing was left running";
  }
  TWaveInThread capture;
  EXPECT_FALSE(capture.Start(1, 8000, 1000, 0, 1, 16, 0, 0, 0, false)) << "device 1 does not exist";
  EXPECT_TRUE(capture.Start(0, 441, 1000, 0, 1, 16, 0, 0, 0, true)) << "441 Hz is the fastest peak-to-peak rate";
}

TEST_F(CaptureTest, NoInputOrAFailingOpenGivesNoRun) {
  for (SoundSourceKind source : {SoundSourceKind::None, SoundSourceKind::FailOpen}) {
    SoundConfig config;
    config.source = source;
    ScopedWaveInput input(config);
    TWaveInThread capture;
    EXPECT_FALSE(capture.Start(0, 8000, 1000, 0, 1, 16, 0, 0, 0, false));
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_EQ(capture.Count(), 0u);
  }
}

TEST_F(CaptureTest, ARisingTriggerKeepsTheTimeBeforeItAndTheCaptureKeepsItsPointsAfterTheEnd) {
  // The edge falls in the first samples of a buffer in the ring's second round, so the points
  // kept before it lie in the buffer that the device would fill last.
  const std::uint64_t edge = 2610;
  std::vector<std::int16_t> samples(4000);
  for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = EdgeSource::Value(k, edge);
  harness::DeviceRoot root("capture");
  root.Make("DataFlash/Edge.wav", WavImage(samples));
  SoundConfig config;
  config.source = SoundSourceKind::Wav;
  config.file = "\\DataFlash\\Edge.wav";
  ScopedWaveInput input(config);

  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 1000, 1000, 0, 1, 16, 100, 1, 0, false));
  EXPECT_EQ(capture.BufferSize(), 1024u);
  EXPECT_EQ(capture.BufferCount(), 4);
  ASSERT_TRUE(WaitForEnd(capture));
  EXPECT_TRUE(capture.Triggered());
  ASSERT_EQ(capture.Count(), 1001u);
  EXPECT_EQ(capture.PreTriggerPoints(), 100);
  auto expectPoints = [&](const char* when) {
    for (std::int64_t i = 1; i <= 1001; ++i)
      ASSERT_EQ(capture.Sample(i), EdgeSource::Value(edge - 100 + static_cast<std::uint64_t>(i - 1), edge))
          << when << ", point " << i;
    EXPECT_DOUBLE_EQ(capture.Time(1), -0.1) << when;
    EXPECT_DOUBLE_EQ(capture.Time(101), 0.0) << when << ": the edge";
    EXPECT_DOUBLE_EQ(capture.Time(1001), 0.9) << when;
  };
  expectPoints("at the end");
  clock.Advance(5000);
  expectPoints("five seconds later");
}

TEST_F(CaptureTest, ALongPreTriggerWindowIsNotOverwrittenByThePointsAfterIt) {
  // 900 ms of 1000 before the trigger at 8000 Hz: 7200 of 8001 points are kept from a ring of
  // 12288 samples, and only the 801 after the trigger are recorded.
  const std::uint64_t edge = 20000;
  ScopedWaveInput input(std::make_shared<EdgeSource>(edge));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 8000, 1000, 0, 1, 16, 900, 1, 0, false));
  EXPECT_EQ(capture.BufferCount(), 6);
  ASSERT_TRUE(WaitForEnd(capture));
  ASSERT_EQ(capture.Count(), 8001u);
  EXPECT_EQ(capture.PreTriggerPoints(), 7200);
  for (std::int64_t i = 1; i <= 8001; ++i)
    ASSERT_EQ(capture.Sample(i), EdgeSource::Value(edge - 7200 + static_cast<std::uint64_t>(i - 1), edge)) << i;
  EXPECT_DOUBLE_EQ(capture.Time(1), -0.9);
  EXPECT_DOUBLE_EQ(capture.Time(8001), 0.1);
}

TEST_F(CaptureTest, APreTriggerTimeBeyondTheDurationShowsOnlyPointsBeforeTheTrigger) {
  // 200 ms before the trigger in a capture of 100 ms: the window begins 200 points before the
  // edge, and the 101 points all come before it.
  const std::uint64_t edge = 5000;
  ScopedWaveInput input(std::make_shared<EdgeSource>(edge));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 1000, 100, 0, 1, 16, 200, 1, 0, false));
  ASSERT_TRUE(WaitForEnd(capture));
  EXPECT_EQ(capture.PreTriggerPoints(), 200);
  ASSERT_EQ(capture.Count(), 101u);
  for (std::int64_t i = 1; i <= 101; ++i)
    ASSERT_EQ(capture.Sample(i), EdgeSource::Value(edge - 200 + static_cast<std::uint64_t>(i - 1), edge)) << i;
  EXPECT_DOUBLE_EQ(capture.Time(1), -0.2);
  EXPECT_DOUBLE_EQ(capture.Time(101), -0.1);
}

TEST_F(CaptureTest, AFallingTriggerOn8BitSamplesAndAnEarlyTriggerKeepsWhatTheRingHeld) {
  // Falling through 0 at the edge (8-bit: through 128); only 50 of the 100 points asked for
  // precede it, and the capture still counts all its points.
  struct Falling final : WaveSource {
    void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = first + i < 50 ? 10000 : -10000;
    }
  };
  ScopedWaveInput input(std::make_shared<Falling>());
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 1000, 1000, 0, 1, 8, 100, -1, 128, false));
  ASSERT_TRUE(WaitForEnd(capture));
  EXPECT_EQ(capture.PreTriggerPoints(), 50);
  ASSERT_EQ(capture.Count(), 1001u);
  EXPECT_EQ(capture.Sample(1), 10000 / 256 + 128);
  EXPECT_EQ(capture.Sample(51), -10000 / 256 - 1 + 128) << "the trigger point";
  EXPECT_DOUBLE_EQ(capture.Time(1), -0.05);
  EXPECT_DOUBLE_EQ(capture.Time(1001), 0.95);
}

TEST_F(CaptureTest, TheManualTriggerKeyFiresAtTheStartOfTheNextBuffer) {
  // Each sample is its place in its 1024-byte buffer.
  struct Place final : WaveSource {
    void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>((first + i) % 512);
    }
  };
  ScopedWaveInput input(std::make_shared<Place>());
  std::atomic<std::int32_t> keys{0};
  TWaveInThread capture([&] { return keys.load(); });
  ASSERT_TRUE(capture.Start(0, 1000, 500, 0, 1, 16, 0, 1, 40000, false));  // a level no sample reaches
  ASSERT_TRUE(WaitUntil([&] { return clock.Microseconds() > 2'000'000; }));
  EXPECT_FALSE(capture.Triggered());
  EXPECT_EQ(capture.Count(), 0u) << "nothing counts before the trigger";
  keys = 0x01;  // the stop key does nothing here
  ASSERT_TRUE(WaitUntil([&] { return clock.Microseconds() > 3'000'000; }));
  EXPECT_FALSE(capture.Triggered());
  keys = bexilsndce::ManualTriggerKey;
  ASSERT_TRUE(WaitForEnd(capture));
  ASSERT_EQ(capture.Count(), 501u);
  EXPECT_EQ(capture.Sample(1), 0) << "the first sample of a buffer";
  EXPECT_EQ(capture.Sample(501), 500);
}

TEST_F(CaptureTest, PeakToPeakAt10HzFollowsASteppedAmplitude) {
  // Amplitude 1000, 2000, 3000 ... each second: a window of 4410 samples spans 2 x amplitude.
  ScopedWaveInput input(std::make_shared<SquareSource>(
      [](std::uint64_t k) { return static_cast<std::int16_t>(1000 * (1 + k / 44100)); }));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 10, 2000, 0, 1, 16, 0, 0, 0, true));
  EXPECT_EQ(capture.BufferSize(), 4096u);
  EXPECT_EQ(capture.BufferCount(), 54) << "five seconds of the capture rate 44100";
  ASSERT_TRUE(WaitForEnd(capture));
  ASSERT_EQ(capture.Count(), 21u);
  for (std::int64_t i = 1; i <= 21; ++i) EXPECT_EQ(capture.Sample(i), 2000 * (1 + (i - 1) / 10)) << i;
  EXPECT_DOUBLE_EQ(capture.Time(21), 2.0);
  EXPECT_EQ(capture.Sample(22), 1) << "outside the points: 1";
  capture.FreeBuffers();
  EXPECT_EQ(capture.Sample(1), 1);
}

TEST_F(CaptureTest, APeakToPeakTriggerThatFiresEarlyKeepsWhatItHadAndCountsEveryPoint) {
  // Two windows of 2000, then 10000: a rising trigger at 6000 fires at the third entry, with 10
  // points asked for before it and 2 held.
  ScopedWaveInput input(
      std::make_shared<SquareSource>([](std::uint64_t k) { return std::int16_t(k < 2 * 4410 ? 1000 : 5000); }));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 10, 2000, 0, 1, 16, 1000, 1, 6000, true));
  ASSERT_TRUE(WaitForEnd(capture));
  EXPECT_EQ(capture.PreTriggerPoints(), 2);
  ASSERT_EQ(capture.Count(), 21u) << "the capped count is charged, not the one asked for";
  EXPECT_EQ(capture.Sample(1), 2000);
  EXPECT_EQ(capture.Sample(3), 10000);
  EXPECT_EQ(capture.Sample(21), 10000);
  EXPECT_DOUBLE_EQ(capture.Time(1), -0.2);
  EXPECT_DOUBLE_EQ(capture.Time(21), 1.8);
}

TEST_F(CaptureTest, APeakToPeakRingThatWrappedBeforeTheTriggerKeepsItsOrder) {
  // The level rises after 30 windows: the 26-entry ring has wrapped before the trigger fires.
  ScopedWaveInput input(std::make_shared<SquareSource>([](std::uint64_t k) {
    const std::uint64_t window = k / 4410;
    return static_cast<std::int16_t>(window < 30 ? 100 + 10 * window : 8000);
  }));
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 10, 2000, 0, 1, 16, 1000, 1, 10000, true));  // 21 points, 10 before
  ASSERT_TRUE(WaitForEnd(capture));
  EXPECT_EQ(capture.PreTriggerPoints(), 10);
  ASSERT_EQ(capture.Count(), 21u);
  for (std::int64_t i = 1; i <= 10; ++i) EXPECT_EQ(capture.Sample(i), 2 * (100 + 10 * (19 + i))) << i;
  for (std::int64_t i = 11; i <= 21; ++i) EXPECT_EQ(capture.Sample(i), 16000) << i;
}

TEST_F(CaptureTest, AStopMidCaptureEndsTheThreadAndKeepsWhatWasCounted) {
  // A tone that takes a real millisecond a buffer: 100 s of it cannot end before the stop.
  struct SlowTone final : WaveSource {
    void Fill(std::uint64_t first, std::uint32_t rate, std::span<std::int16_t> out) const override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ToneSource(440, 0.5).Fill(first, rate, out);
    }
  };
  ScopedWaveInput input(std::make_shared<SlowTone>());
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 8000, 100000, 0, 1, 16, 0, 0, 0, false));
  ASSERT_TRUE(WaitUntil([&] { return capture.Count() > 2000; }));
  ASSERT_TRUE(capture.Stop());
  EXPECT_FALSE(capture.IsRunning());
  const std::uint32_t counted = capture.Count();
  EXPECT_LT(counted, 800001u);
  std::vector<std::int16_t> expected(counted);
  ToneSource(440, 0.5).Fill(0, 8000, expected);
  EXPECT_EQ(capture.Sample(counted), expected.back());
  EXPECT_FALSE(capture.Stop()) << "no thread any more";

  // A stalled input never completes a buffer; a stop still ends the capture.
  SetWaveFault(WaveFault::Stall);
  ASSERT_TRUE(capture.Start(0, 8000, 1000, 0, 1, 16, 0, 0, 0, false));
  const std::uint64_t begun = clock.Microseconds();
  ASSERT_TRUE(WaitUntil([&] { return clock.Microseconds() > begun + 5'000'000; }));
  EXPECT_TRUE(capture.IsRunning());
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_TRUE(capture.Stop());
  EXPECT_FALSE(capture.IsRunning());
}

TEST_F(CaptureTest, AnExtraBufferTakesTheFirstSamplesBeforeTheRing) {
  struct Counting final : WaveSource {
    void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(first + i);
    }
  };
  ScopedWaveInput input(std::make_shared<Counting>());
  TWaveInThread capture;
  ASSERT_TRUE(capture.Start(0, 1000, 100, 100, 1, 16, 0, 0, 0, false));
  ASSERT_TRUE(WaitForEnd(capture));
  ASSERT_EQ(capture.Count(), 101u);
  EXPECT_EQ(capture.Sample(1), 101) << "samples 0 to 100 went to the extra buffer";
}
