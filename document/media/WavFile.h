#pragma once
// A WAV file image built in memory (the 44-byte header, then the samples) and played to its end;
// and the module's small list function.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"
#include "platform/wave/WaveTypes.h"

class TStringList;

// A new PCM format record: 8 bits a sample, or 16 for any other request.
std::unique_ptr<platform::WAVEFORMATEX> NewPcmWaveFormat(std::uint16_t Channels, std::uint32_t SamplesPerSec,
                                                         std::uint16_t Bits);

class TWavFile : public TObject {
public:
  TWavFile() = default;
  ~TWavFile() override;

  // Empties the image and writes the header for the count; samples follow it (offset 44).
  void SetSamples(const platform::WAVEFORMATEX& Format, std::uint32_t SampleCount);
  // Two bytes, little-endian, at the write position.
  void WriteWord(std::uint16_t Value);
  // Writes the header for the count over the first 44 bytes; the write position stays.
  void AppendSamples(const platform::WAVEFORMATEX& Format, std::uint32_t SampleCount);
  // Plays the image to its end once a header was written; does nothing before.
  void Play();

  const TMemoryStream& Image() const { return image_; }
  bool Loaded() const { return loaded_; }
  bool Is16Bit() const { return sixteenBit_; }
  std::uint16_t Channels() const { return channels_; }

private:
  void WriteHeader(const platform::WAVEFORMATEX& format, std::uint32_t sampleCount);
  void TakeOverFormat(const platform::WAVEFORMATEX& format);

  TMemoryStream image_;
  bool loaded_ = false;
  bool sixteenBit_ = false;
  std::uint16_t channels_ = 0;
};

// The index of the first item equal to the text, byte for byte; -1 when none.
int IndexOfString(const TStringList& List, std::string_view Text);
