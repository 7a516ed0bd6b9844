#pragma once
// The sound input's part of the hardware file: its section [Sound] (platform/i2c reads the
// rest). The format is in README.md of this folder.
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

enum class SoundSourceKind { Tone, Wav, Silence, None, FailOpen };
enum class SoundDeviceKind { Simulated, Alsa };
// Where play-back goes: ALSA's default device (none where it does not open), the recording sink
// of the tests, or nowhere.
enum class SoundPlaybackKind { Alsa, Record, None };

struct SoundConfig {
  SoundSourceKind source = SoundSourceKind::Silence;
  double frequency = 440;  // tone, Hz
  double amplitude = 0.5;  // tone, part of full scale 0..1
  std::string file;        // WAV file, a device path
  SoundDeviceKind device = SoundDeviceKind::Simulated;
  SoundPlaybackKind playback = SoundPlaybackKind::Alsa;
};

class SoundSectionError : public std::runtime_error {
public:
  SoundSectionError(int line, const std::string& message);
  int Line() const { return line_; }

private:
  int line_;
};

// Reads the [Sound] section of a whole hardware file; without one, the defaults (silence).
// Throws SoundSectionError naming the line of a key or value it does not know.
SoundConfig ParseSoundSection(std::string_view hardwareFile);

// The device root's hardware file's section; the defaults without a file. Throws
// SoundSectionError for a file that cannot be read or a section that does not parse.
SoundConfig LoadSoundSection();

}  // namespace platform
