// Play-back of WAV images: the sink the [Sound] section picks, the checks of the image, and the
// recording sink's format, samples and length on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/wave/AlsaPlayback.h"
#include "platform/wave/SoundSection.h"
#include "platform/wave/WavePlayback.h"
#include "platform/wave/tests/WaveFixture.h"
#include "testing/DeviceRootTest.h"

using namespace platform;

namespace {

class Playback : public harness::DeviceRootTest {
protected:
  void Sink(const std::string& value) { Make("hardware.ini", "[Port0]\nPlugged = -\n\n[Sound]\nPlayback = " + value + "\n"); }

  // Plays the image and answers the virtual time it took, in microseconds.
  std::uint64_t Play(const std::string& image, bool expected) {
    const std::uint64_t before = clock.Microseconds();
    EXPECT_EQ(PlayWaveImage(Bytes(image)), expected);
    return clock.Microseconds() - before;
  }

  VirtualClock clock{5'000'000};
  ScopedClock scoped{clock};
};

TEST_F(Playback, TheSectionPicksTheSink) {
  EXPECT_EQ(ParseSoundSection("").playback, SoundPlaybackKind::Alsa);
  EXPECT_EQ(ParseSoundSection("[Sound]\nPlayback = RECORD\n").playback, SoundPlaybackKind::Record);
  EXPECT_EQ(ParseSoundSection("[sound]\nplayback = none ; quiet\n").playback, SoundPlaybackKind::None);
  EXPECT_EQ(ParseSoundSection("[Sound]\nSource = tone\nPlayback = alsa\n").playback, SoundPlaybackKind::Alsa);
  try {
    ParseSoundSection("[Sound]\nSource = tone\nPlayback = loud\n");
    ADD_FAILURE() << "parsed";
  } catch (const SoundSectionError& e) {
    EXPECT_EQ(e.Line(), 3);
  }
}

TEST_F(Playback, TheRecordingSinkKeepsTheSoundAndTakesItsLength) {
  Sink("record");
  std::vector<std::int16_t> stereo;
  for (int k = 0; k < 8000; ++k) stereo.insert(stereo.end(), {static_cast<std::int16_t>(k), static_cast<std::int16_t>(-k)});
  const std::string second = Wav16(2, stereo);
  EXPECT_EQ(Play(second, true), 1'000'000u);
  // Three 8-bit samples at 8000 a second last 0.375 ms: the call waits a whole millisecond.
  const std::string tiny = Riff(Chunk("fmt ", Fmt(1, 8)) + Chunk("data", std::string("\x01\x80\xFF", 3)));
  EXPECT_EQ(Play(tiny, true), 1000u);
  // The header alone is a sound of no length; half a frame at the end is not played.
  EXPECT_EQ(Play(Wav16(1, {}), true), 0u);
  EXPECT_EQ(Play(Riff(Chunk("fmt ", Fmt(2, 16)) + Chunk("data", std::string("\1\2\3\4\5\6", 6))), true), 1000u);

  const std::vector<PlayedSound> sounds = RecordedSounds();
  ASSERT_EQ(sounds.size(), 4u);
  EXPECT_EQ(sounds[0].format.nChannels, 2);
  EXPECT_EQ(sounds[0].format.nSamplesPerSec, 8000u);
  EXPECT_EQ(sounds[0].format.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(sounds[0].format.nBlockAlign, 4);
  EXPECT_EQ(sounds[0].format.wBitsPerSample, 16);
  EXPECT_EQ(sounds[0].samples, std::vector<std::uint8_t>(second.begin() + 44, second.end()));
  EXPECT_EQ(sounds[0].started, 5'000'000u);
  EXPECT_EQ(sounds[0].ended, 6'000'000u);
  EXPECT_EQ(sounds[1].format.wBitsPerSample, 8);
  EXPECT_EQ(sounds[1].samples, (std::vector<std::uint8_t>{0x01, 0x80, 0xFF}));
  EXPECT_TRUE(sounds[2].samples.empty());
  EXPECT_EQ(sounds[3].samples, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(Playback, MalformedImagesPlayNothing) {
  Sink("record");
  const std::string data = Chunk("data", std::string(4, '\0'));
  std::string pastEnd = Riff(Chunk("fmt ", Fmt(1, 16)) + data);
  pastEnd[pastEnd.size() - 8] = 9;  // the data chunk claims 9 bytes
  const std::string cases[] = {
      "",
      Riff(""),
      pastEnd,
      Riff(Chunk("fmt ", Fmt(1, 16) + std::string(2, '\0')) + data),  // with the extra size: 18 bytes
      Riff(Chunk("fmt ", Fmt(3, 16)) + data),
      Riff(Chunk("fmt ", Fmt(1, 24)) + data),
      Riff(Chunk("fmt ", Fmt(1, 16, 3)) + data),
      Riff(Chunk("fmt ", Fmt(1, 16, 1, 0, 0)) + data),
      Riff(data + Chunk("fmt ", Fmt(1, 16))),
  };
  for (const std::string& c : cases) EXPECT_EQ(Play(c, false), 0u) << c.size() << " bytes";
  EXPECT_TRUE(RecordedSounds().empty());
}

TEST_F(Playback, WithoutASinkTheCallReturnsAtOnce) {
  const std::string sound = Wav16(1, std::vector<std::int16_t>(8000, 100));
  for (const char* sink : {"none", "loud"}) {
    Sink(sink);
    EXPECT_EQ(Play(sound, false), 0u) << sink;
  }
  EXPECT_TRUE(RecordedSounds().empty());
}

TEST_F(Playback, AlsaPlaysWhereADeviceExists) {
  if (!detail::AlsaPlaybackAvailable()) GTEST_SKIP() << "no ALSA playback device";
  Sink("alsa");
  EXPECT_TRUE(PlayWaveImage(Bytes(Wav16(1, std::vector<std::int16_t>(400, 0)))));
  EXPECT_TRUE(RecordedSounds().empty());
}

}  // namespace
