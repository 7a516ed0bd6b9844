#include "platform/wave/SoundSection.h"

#include <cstdint>

#include "platform/ce/FileSystem.h"
#include "platform/ce/SectionText.h"

namespace platform {

namespace {

constexpr const char* HardwareFile = "\\hardware.ini";
constexpr std::int64_t MaxHardwareFileBytes = 1 << 20;

class Reader final : public SectionTextReader {
public:
  SoundConfig ReadSection(std::string_view text) {
    Read(text);
    if (config_.source == SoundSourceKind::Wav && config_.file.empty())
      throw SoundSectionError(sourceLine_, "a WAV source needs a File");
    return config_;
  }

private:
  [[noreturn]] void Fail(const std::string& message) override { throw SoundSectionError(Line(), message); }

  void Section(const std::string& name) override { inSound_ = name == "sound"; }

  void Key(const std::string& key, std::string_view value) override {
    if (!inSound_) return;
    const std::string v = LowerAscii(value);
    if (key == "source") {
      sourceLine_ = Line();
      if (v == "tone") {
        config_.source = SoundSourceKind::Tone;
      } else if (v == "wav") {
        config_.source = SoundSourceKind::Wav;
      } else if (v == "silence") {
        config_.source = SoundSourceKind::Silence;
      } else if (v == "none") {
        config_.source = SoundSourceKind::None;
      } else if (v == "fail-open") {
        config_.source = SoundSourceKind::FailOpen;
      } else {
        Fail("unknown source \"" + std::string(value) + "\"");
      }
    } else if (key == "frequency") {
      config_.frequency = Number(value);
      if (config_.frequency <= 0) Fail("the frequency must be above 0");
    } else if (key == "amplitude") {
      config_.amplitude = Number(value);
      if (config_.amplitude < 0 || config_.amplitude > 1) Fail("the amplitude is a part of full scale, 0 to 1");
    } else if (key == "file") {
      if (value.empty()) Fail("the file is a device path");
      config_.file = std::string(value);
    } else if (key == "device") {
      if (v == "simulated") {
        config_.device = SoundDeviceKind::Simulated;
      } else if (v == "alsa") {
        config_.device = SoundDeviceKind::Alsa;
      } else {
        Fail("unknown device \"" + std::string(value) + "\"");
      }
    } else if (key == "playback") {
      if (v == "alsa") {
        config_.playback = SoundPlaybackKind::Alsa;
      } else if (v == "record") {
        config_.playback = SoundPlaybackKind::Record;
      } else if (v == "none") {
        config_.playback = SoundPlaybackKind::None;
      } else {
        Fail("unknown play-back \"" + std::string(value) + "\"");
      }
    } else {
      Fail("unknown key \"" + key + "\" in [Sound]");
    }
  }

  double Number(std::string_view value) {
    double out = 0;
    if (!ParseSectionNumber(value, out)) Fail("\"" + std::string(value) + "\" is not a number");
    return out;
  }

  SoundConfig config_;
  bool inSound_ = false;
  int sourceLine_ = 0;
};

}  // namespace

SoundSectionError::SoundSectionError(int line, const std::string& message)
    : std::runtime_error(std::string("hardware.ini, line ") + std::to_string(line) + ": " + message), line_(line) {}

SoundConfig ParseSoundSection(std::string_view hardwareFile) { return Reader().ReadSection(hardwareFile); }

SoundConfig LoadSoundSection() {
  if (!FileExists(HardwareFile)) return SoundConfig{};
  if (GetFileSize(HardwareFile) > MaxHardwareFileBytes) throw SoundSectionError(0, "the file is too large");
  std::string text;
  if (!ReadWholeFile(HardwareFile, text)) throw SoundSectionError(0, "cannot be read");
  return ParseSoundSection(text);
}

}  // namespace platform
