/*
 * Checks what a capture hears, from the sample makers up to the device calls. The first tests work
 * in memory: they ask sources for samples by number, parse WAV images assembled from chunks and
 * parse sound sections out of literal text. The later ones write hardware.ini and WAV files under
 * a test device root and watch the effect through waveInGetNumDevs, a capture on a virtual clock
 * or the debug output. There the settings are read at first use and kept, so a changed file counts
 * only after ReloadSoundInput.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/wave/SoundSection.h"
#include "platform/wave/WaveFile.h"
#include "platform/wave/WaveSource.h"
#include "platform/wave/tests/WaveFixture.h"

#include "testing/DeviceRootTest.h"

using namespace platform;

namespace {

// The argument order differs from Fill's: the count comes before the rate here, and both are plain
// integers, so a swap would still compile.
std::vector<std::int16_t> Take(const WaveSource& source, std::uint64_t first, std::size_t count, std::uint32_t rate) {
  std::vector<std::int16_t> out(count);
  source.Fill(first, rate, out);
  return out;
}

}  // namespace

TEST(WaveSources, AToneIsAFunctionOfTheSampleNumberAndTheRate) {
  const ToneSource tone(440, 0.5);
  const auto samples = Take(tone, 1000, 200, 8000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The expected phase comes from k afresh, with no accumulated angle; k = 1000 falls on 440 *
    // 1000 / 8000 = 55 whole cycles.
    const double k = 1000.0 + static_cast<double>(i);
    EXPECT_EQ(samples[i], std::lround(0.5 * 32767.0 * std::sin(2 * std::numbers::pi * 440 * k / 8000))) << k;
  }
  // Taken in pieces or whole, the same samples.
  auto first = Take(tone, 1000, 77, 8000), rest = Take(tone, 1077, 123, 8000);
  first.insert(first.end(), rest.begin(), rest.end());
  EXPECT_EQ(first, samples);
  // One cycle in four samples lands on the sine's 0, 1, 0 and -1, so full amplitude spans 32767 to
  // -32767 and does not reach -32768.
  const auto full = Take(ToneSource(1, 1.0), 0, 4, 4);
  EXPECT_EQ(full, (std::vector<std::int16_t>{0, 32767, 0, -32767}));
}

TEST(WaveSources, WavImagesGiveTheirFirstChannelAsItStandsThenSilence) {
  // Three frames of two channels: the first channel is 100, -200, 300, and six samples of 2 bytes
  // make the 12 data bytes.
  const std::string stereo = Wav16(2, {100, -1, -200, -2, 300, -3});
  const WaveImage w = ParseWaveImage(Bytes(stereo));
  EXPECT_EQ(w.format.nChannels, 2);
  EXPECT_EQ(w.dataBytes, 12u);
  const SampleSource source(FirstChannelSamples(Bytes(stereo), w));
  EXPECT_EQ(Take(source, 0, 5, 44100), (std::vector<std::int16_t>{100, -200, 300, 0, 0}));
  EXPECT_EQ(Take(source, 1, 2, 1), (std::vector<std::int16_t>{-200, 300})) << "whatever the capture's rate";

  // 8-bit samples move up by 8 bits; an odd chunk before the data is padded; trailing bytes
  // beyond the RIFF size and a part of a block at the data's end are left out.
  std::string eight = Riff(Chunk("fmt ", Fmt(1, 8)) + Chunk("LIST", "odd") + Chunk("data", std::string("\x00\x80\xFF", 3)));
  eight += "trailing";
  const WaveImage w8 = ParseWaveImage(Bytes(eight));
  // Unsigned 8-bit samples have their middle at 128: (0 - 128) * 256 = -32768, 128 gives 0, and
  // (255 - 128) * 256 = 32512.
  EXPECT_EQ(FirstChannelSamples(Bytes(eight), w8), (std::vector<std::int16_t>{-32768, 0, 32512}));
  // A stereo 16-bit frame takes 4 bytes, so 7 bytes hold one frame and the other 3 do not count.
  const std::string ragged = Riff(Chunk("fmt ", Fmt(2, 16)) + Chunk("data", std::string(7, '\1')));
  EXPECT_EQ(ParseWaveImage(Bytes(ragged)).dataBytes, 4u);
}

TEST(WaveSources, MalformedWavImagesAreRefused) {
  const std::string data = Chunk("data", std::string(4, '\0'));
  std::string longRiff = Riff(Chunk("fmt ", Fmt(1, 16)) + data);
  // The low byte of the RIFF size goes from 40 to 42, two more than the bytes that follow the
  // field.
  longRiff[4] = static_cast<char>(longRiff[4] + 2);
  std::string chunkPastEnd = Riff(Chunk("fmt ", Fmt(1, 16)) + data);
  // The 4-byte body and the 4-byte size field before it put that field 8 bytes from the end.
  chunkPastEnd[chunkPastEnd.size() - 8] = 9;  // the data chunk claims 9 bytes
  // After the first two, each case departs from a good image in one respect: a size that runs past
  // the end, a 14-byte fmt body, tag 3, 24 bits, no channels, a block align of 2 where stereo
  // needs 4, or a chunk out of order or absent.
  const std::string cases[] = {
      "",
      "RIFX....WAVE",
      longRiff,
      chunkPastEnd,
      Riff(Chunk("fmt ", Fmt(1, 16).substr(0, 14)) + data),
      Riff(Chunk("fmt ", Fmt(1, 16, 3)) + data),
      Riff(Chunk("fmt ", Fmt(1, 24)) + data),
      Riff(Chunk("fmt ", Fmt(0, 16)) + data),
      Riff(Chunk("fmt ", Fmt(2, 16, 1, 2)) + data),
      Riff(data + Chunk("fmt ", Fmt(1, 16))),
      Riff(Chunk("fmt ", Fmt(1, 16))),
      Riff(data),
  };
  for (const std::string& c : cases) EXPECT_THROW(ParseWaveImage(Bytes(c)), WaveFileError) << c.size() << " bytes";
}

TEST(SoundSection, ReadsItsKeysAndSkipsTheBoardsSections) {
  // The closing [Port0] has a Source of its own; if it were read, Tone would turn into wav.
  const SoundConfig c = ParseSoundSection(
      "[Board]\nVersion = 1\n"
      "[SOUND]   ; any case\n"
      "source = Tone\nFrequency = +1000.5\nAMPLITUDE = 0.25 ; inline\n# comment\nDevice = ALSA\n"
      "[Port0]\nSource = wav\n");
  EXPECT_EQ(c.source, SoundSourceKind::Tone);
  EXPECT_EQ(c.frequency, 1000.5);
  EXPECT_EQ(c.amplitude, 0.25);
  EXPECT_EQ(c.device, SoundDeviceKind::Alsa);

  const SoundConfig none = ParseSoundSection("[Port0]\nPlugged = 0-\n");
  EXPECT_EQ(none.source, SoundSourceKind::Silence) << "without a section the input hears silence";
  EXPECT_EQ(ParseSoundSection("[Sound]\nSource = fail-open\n").source, SoundSourceKind::FailOpen);
  EXPECT_EQ(ParseSoundSection("[Sound]\nSource = none\n").source, SoundSourceKind::None);
  const SoundConfig wav = ParseSoundSection("[Sound]\nSource = wav\nFile = \\DataFlash\\a.wav\n");
  EXPECT_EQ(wav.file, "\\DataFlash\\a.wav");
}

TEST(SoundSection, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  // Lines count from 1 and blank ones count too. The last case has a wav source without a File key
  // and expects the line of Source, not that of the Amplitude after it.
  const Case cases[] = {
      {"[Sound]\nSource = bell\n", 2},
      {"[Sound]\n\nFrequency = 0\n", 3},
      {"[Sound]\nFrequency = fast\n", 2},
      {"[Sound]\nAmplitude = 1.5\n", 2},
      {"[Sound]\nAmplitude = nan\n", 2},
      {"[Sound]\nDevice = oss\n", 2},
      {"[Sound]\nVolume = 3\n", 2},
      {"[Sound]\nSource\n", 2},
      {"[Sound]\nSource = wav\nAmplitude = 1\n", 2},
  };
  for (const Case& c : cases) {
    try {
      ParseSoundSection(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const SoundSectionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text << " -> " << e.what();
    }
  }
}

TEST(SoundSection, TheShippedImageHearsA440HzToneAtHalfScale) {
  std::ifstream in(std::string(KESTO_SOURCE_DIR) + "/device/hardware.ini", std::ios::binary);
  ASSERT_TRUE(in.is_open());
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  const SoundConfig c = ParseSoundSection(text);
  EXPECT_EQ(c.source, SoundSourceKind::Tone);
  EXPECT_EQ(c.frequency, 440);
  EXPECT_EQ(c.amplitude, 0.5);
  EXPECT_EQ(c.device, SoundDeviceKind::Simulated);
}

// The harness's reset makes the next use read the hardware file again.
class SoundFileTest : public harness::DeviceRootTest {
protected:
  // A test that must see the old settings survive a changed file calls Make alone.
  void Write(const std::string& relative, const std::string& content) {
    Make(relative, content);
    ReloadSoundInput();
  }
};

TEST_F(SoundFileTest, TheHardwareFileDecidesTheInputAtItsFirstUse) {
  VirtualClock clock;
  ScopedClock scoped(clock);
  Write("DataFlash/Edge.wav", Wav16(1, {5, 6, 7}));
  Write("hardware.ini", "[Port0]\nPlugged = 0-\n[Sound]\nSource = wav\nFile = \\dataflash\\edge.wav\n");
  ASSERT_EQ(waveInGetNumDevs(), 1u);
  WaveQueue queue;
  // 10 bytes are five samples, 5 ms at 1000 Hz: three come from the file and two are the silence
  // after it.
  Buffer b(10);
  const HWAVEIN h = StartCapture(queue, 1000, {&b});
  ASSERT_NE(h, 0u);
  clock.Advance(5);
  EXPECT_EQ(b.Samples(), (std::vector<std::int16_t>{5, 6, 7, 0, 0}));

  // Kept until reloaded.
  Make("hardware.ini", "[Sound]\nSource = none\n");
  EXPECT_EQ(waveInGetNumDevs(), 1u);
  waveInReset(h);
  waveInClose(h);
  ReloadSoundInput();
  EXPECT_EQ(waveInGetNumDevs(), 0u);
}

TEST_F(SoundFileTest, ABadSectionOrWavFileLeavesNoDeviceAndSaysWhy) {
  Write("DataFlash/Bad.wav", "RIFF\4\0\0\0WAVX");
  Write("DataFlash/Huge.wav", Wav16(1, {1}));
  // The image was valid and the parser ignores trailing bytes, so only the length, one byte over
  // the limit, can refuse it.
  std::filesystem::resize_file(root_ / "DataFlash" / "Huge.wav", MaxWaveFileBytes + 1);
  struct Case {
    const char* section;
    const char* said;
  };
  const Case cases[] = {
      {"[Sound]\nSource = bell\n", "line 2"},
      {"[Sound]\nSource = wav\nFile = \\DataFlash\\missing.wav\n", "missing.wav"},
      {"[Sound]\nSource = wav\nFile = \\DataFlash\\Bad.wav\n", "not a RIFF WAVE"},
      {"[Sound]\nSource = wav\nFile = \\DataFlash\\Huge.wav\n", "64 MiB"},
      {"[Sound]\nSource = wav\nFile = \\..\\outside\\a.wav\n", "outside"},
  };
  for (const Case& c : cases) {
    Write("hardware.ini", c.section);
    // The sink must be in place before waveInGetNumDevs, whose first use reads the file and
    // reports. A fresh one for each case keeps an earlier report from matching.
    CapturedDebugOutput debug;
    ScopedDebugSink sink(debug);
    EXPECT_EQ(waveInGetNumDevs(), 0u) << c.section;
    EXPECT_NE(debug.Text().find(c.said), std::string::npos) << debug.Text();
  }
}

TEST_F(SoundFileTest, AlsaFallsBackToTheSourceWithoutACaptureDevice) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this host has sound devices";
  VirtualClock clock;
  ScopedClock scoped(clock);
  // No frequency or amplitude is given, so the comparison below also pins the defaults, 440 Hz and
  // 0.5.
  Write("hardware.ini", "[Sound]\nSource = tone\nDevice = alsa\n");
  ASSERT_EQ(waveInGetNumDevs(), 1u);
  WaveQueue queue;
  // 200 bytes are 100 samples, 12.5 ms at 8000 Hz, so advancing by 20 ms completes the buffer.
  Buffer b(200);
  const HWAVEIN h = StartCapture(queue, 8000, {&b});
  ASSERT_NE(h, 0u);
  clock.Advance(20);
  EXPECT_EQ(b.Samples(), Take(ToneSource(440, 0.5), 0, 100, 8000));
  waveInReset(h);
  waveInClose(h);
}
