#include "platform/wave/WaveFile.h"

#include <cstring>

namespace platform {

namespace {

std::uint32_t Word32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t Word16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool IsId(std::span<const std::uint8_t> b, std::size_t at, const char* id) { return std::memcmp(&b[at], id, 4) == 0; }

}  // namespace

WaveImage ParseWaveImage(std::span<const std::uint8_t> image) {
  if (image.size() < 12 || !IsId(image, 0, "RIFF") || !IsId(image, 8, "WAVE"))
    throw WaveFileError("not a RIFF WAVE file");
  // The RIFF size may claim less than the file holds (trailing bytes are ignored), never more.
  const std::uint64_t riffEnd = std::uint64_t{Word32(image, 4)} + 8;
  if (riffEnd > image.size()) throw WaveFileError("the file is shorter than its RIFF header says");
  const std::size_t end = static_cast<std::size_t>(riffEnd);

  WaveImage wave;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= end) {
    const std::uint64_t size = Word32(image, at + 4);
    const std::size_t body = at + 8;
    if (body + size > end) throw WaveFileError("a chunk reaches past the end of the file");
    if (IsId(image, at, "fmt ")) {
      if (size < 16) throw WaveFileError("the \"fmt \" chunk is too short");
      WAVEFORMATEX& f = wave.format;
      f.wFormatTag = Word16(image, body);
      f.nChannels = Word16(image, body + 2);
      f.nSamplesPerSec = Word32(image, body + 4);
      f.nAvgBytesPerSec = Word32(image, body + 8);
      f.nBlockAlign = Word16(image, body + 12);
      f.wBitsPerSample = Word16(image, body + 14);
      f.cbSize = 0;
      wave.formatBytes = static_cast<std::size_t>(size);
      if (f.wFormatTag != WAVE_FORMAT_PCM) throw WaveFileError("not PCM");
      if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) throw WaveFileError("not 8 or 16 bits per sample");
      if (f.nChannels == 0 || f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8))
        throw WaveFileError("channels and block align do not agree");
      haveFormat = true;
    } else if (IsId(image, at, "data")) {
      if (!haveFormat) throw WaveFileError("the \"data\" chunk comes before \"fmt \"");
      wave.dataOffset = body;
      wave.dataBytes = static_cast<std::size_t>(size) / wave.format.nBlockAlign * wave.format.nBlockAlign;
      return wave;
    }
    at = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  throw WaveFileError(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

std::vector<std::int16_t> FirstChannelSamples(std::span<const std::uint8_t> image, const WaveImage& wave) {
  const std::size_t block = wave.format.nBlockAlign;
  if (block == 0 || wave.dataOffset > image.size() || wave.dataBytes > image.size() - wave.dataOffset)
    throw WaveFileError("the sample data lies outside the image");
  const std::size_t count = wave.dataBytes / block;
  std::vector<std::int16_t> samples(count);
  const std::uint8_t* p = image.data() + wave.dataOffset;
  for (std::size_t k = 0; k < count; ++k, p += block) {
    samples[k] = wave.format.wBitsPerSample == 8 ? static_cast<std::int16_t>((p[0] - 128) * 256)
                                                 : static_cast<std::int16_t>(p[0] | p[1] << 8);
  }
  return samples;
}

}  // namespace platform
