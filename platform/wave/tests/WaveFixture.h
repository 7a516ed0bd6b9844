#pragma once
// A simulated sound input on a virtual clock, with buffers and the completion queue of one open;
// WAV images made piece by piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ce/Clock.h"
#include "platform/wave/WaveIn.h"

// Sample k is k, wrapped to 16 bits: what a buffer holds shows which samples it got.
class CountingSource final : public platform::WaveSource {
public:
  void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(first + i);
  }
};

// WAV images made piece by piece: chunks, the format part, the RIFF around them.
inline void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

inline std::string Chunk(const char* id, const std::string& body) {
  std::string c(id, 4);
  Put32(c, static_cast<std::uint32_t>(body.size()));
  c += body;
  if (body.size() & 1) c += '\0';
  return c;
}

inline std::string Fmt(unsigned channels, unsigned bits, unsigned tag = 1, unsigned align = 0, std::uint32_t rate = 8000) {
  std::string f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, align ? align : channels * bits / 8);
  Put16(f, bits);
  return f;
}

inline std::string Riff(const std::string& chunks) {
  std::string r = "RIFF";
  Put32(r, static_cast<std::uint32_t>(4 + chunks.size()));
  return r + "WAVE" + chunks;
}

// A 16-bit image of these frames, channel after channel.
inline std::string Wav16(unsigned channels, const std::vector<std::int16_t>& samples) {
  std::string data;
  for (std::int16_t v : samples) Put16(data, static_cast<std::uint16_t>(v));
  return Riff(Chunk("fmt ", Fmt(channels, 16)) + Chunk("data", data));
}

inline std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline platform::WAVEFORMATEX PcmFormat(std::uint32_t rate, std::uint16_t bits = 16, std::uint16_t channels = 1) {
  platform::WAVEFORMATEX f{};
  f.wFormatTag = platform::WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

struct Buffer {
  explicit Buffer(std::uint32_t bytes, std::uintptr_t index = 0) : data(bytes) {
    header = {};
    header.lpData = data.data();
    header.dwBufferLength = bytes;
    header.dwUser = index;
  }
  // The 16-bit samples recorded.
  std::vector<std::int16_t> Samples() const {
    std::vector<std::int16_t> s(header.dwBytesRecorded / 2);
    std::memcpy(s.data(), data.data(), s.size() * 2);
    return s;
  }
  std::vector<char> data;
  platform::WAVEHDR header;
};

// Opens device 0 at `rate` and starts it with these buffers queued; 0 when the open fails.
inline platform::HWAVEIN StartCapture(platform::WaveQueue& queue, std::uint32_t rate, std::initializer_list<Buffer*> buffers,
                                      std::uintptr_t instance = 0) {
  platform::HWAVEIN h = 0;
  const platform::WAVEFORMATEX format = PcmFormat(rate);
  if (platform::waveInOpen(&h, 0, &format, queue, instance) != platform::MMSYSERR_NOERROR) return 0;
  for (Buffer* b : buffers) {
    platform::waveInPrepareHeader(h, &b->header, sizeof b->header);
    platform::waveInAddBuffer(h, &b->header, sizeof b->header);
  }
  platform::waveInStart(h);
  return h;
}

class WaveTest : public ::testing::Test {
protected:
  void TearDown() override {
    platform::SetWaveFault(platform::WaveFault::None);
    if (handle != 0) {
      platform::waveInReset(handle);
      platform::waveInClose(handle);
    }
  }

  void Open(std::uint32_t rate, std::uint16_t bits = 16) {
    const platform::WAVEFORMATEX format = PcmFormat(rate, bits);
    ASSERT_EQ(platform::waveInOpen(&handle, 0, &format, queue, 77), platform::MMSYSERR_NOERROR);
    platform::WaveMessage opened;
    ASSERT_TRUE(queue.Take(opened));
    EXPECT_EQ(opened.message, platform::MM_WIM_OPEN);
  }

  void Add(Buffer& b) {
    ASSERT_EQ(platform::waveInPrepareHeader(handle, &b.header, sizeof b.header), platform::MMSYSERR_NOERROR);
    ASSERT_EQ(platform::waveInAddBuffer(handle, &b.header, sizeof b.header), platform::MMSYSERR_NOERROR);
  }

  // The next data message, waiting at most `ms` of virtual time for it.
  platform::WAVEHDR* Next(std::uint32_t ms = 10000) {
    const std::uint64_t deadline = clock.Microseconds() + std::uint64_t{ms} * 1000;
    platform::WaveMessage m;
    while (!queue.Take(m)) {
      if (clock.Microseconds() >= deadline) return nullptr;
      queue.Wait(1);
    }
    EXPECT_EQ(m.message, platform::MM_WIM_DATA);
    EXPECT_EQ(m.handle, handle);
    EXPECT_EQ(m.instance, 77u);
    return m.header;
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
  platform::ScopedWaveInput input{std::make_shared<CountingSource>()};
  platform::WaveQueue queue;
  platform::HWAVEIN handle = 0;
};
