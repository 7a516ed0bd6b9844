#pragma once
// Runs on a simulated board in virtual time: sensors plugged by code and recognised, and reads
// that gather every value and time the ports deliver until each answers -1.
#include <array>
#include <string>
#include <vector>

#include "sdk/tests/engine/RecognitionFixture.h"

struct PluggedSensor {
  int port;
  std::string code;
  platform::Signal signal;
};

// What one port delivered.
struct Delivered {
  std::vector<float> values, times;
  bool ended = false;
  int largestRead = 0;
};

class RunTest : public RecognitionTest {
 protected:
  static platform::Signal Constant(double value) {
    platform::Signal s;
    s.value = value;
    return s;
  }
  static platform::Signal Ramp(double start, double slope) {
    platform::Signal s;
    s.kind = platform::SignalKind::Ramp;
    s.start = start;
    s.slope = slope;
    return s;
  }
  static platform::Signal Step(double low, double high, double at) {
    platform::Signal s;
    s.kind = platform::SignalKind::Step;
    s.low = low;
    s.high = high;
    s.at = at;
    return s;
  }

  // Plugs the sensors, opens the library and recognises them.
  void Plug(const std::vector<PluggedSensor>& sensors) {
    platform::BoardConfig config;
    for (const PluggedSensor& s : sensors) {
      auto& port = config.ports[static_cast<std::size_t>(s.port)];
      port.plugged = {{0}};
      port.sensor = s.code;
      port.signal = s.signal;
    }
    Start(config);
    Settle();
  }

  // Reads the ports of `mask` with `maxCount` until each answers -1, moving the time on by
  // `stepMs` whenever a round of reads brings nothing; gives up after `limitMs` of virtual time.
  std::array<Delivered, 4> Drain(std::uint32_t mask, std::int32_t maxCount, std::uint32_t stepMs = 100,
                                 std::uint64_t limitMs = 600'000) {
    std::array<Delivered, 4> out;
    std::vector<float> values(static_cast<std::size_t>(maxCount) + 8, -777.0f), times(values.size(), -777.0f);
    const std::uint64_t until = clock.Microseconds() + limitMs * 1000;
    for (;;) {
      bool any = false, open = false;
      for (int p = 0; p < 4; ++p) {
        Delivered& d = out[static_cast<std::size_t>(p)];
        if (!(mask >> p & 1) || d.ended) continue;
        const std::int32_t n = QZMeasureRead(p, values.data(), times.data(), maxCount);
        EXPECT_LE(n, maxCount);
        EXPECT_EQ(values[static_cast<std::size_t>(maxCount)], -777.0f) << "nothing beyond maxCount";
        if (n < 0) {
          d.ended = true;
          continue;
        }
        open = true;
        any = any || n > 0;
        d.largestRead = std::max(d.largestRead, n);
        d.values.insert(d.values.end(), values.begin(), values.begin() + n);
        d.times.insert(d.times.end(), times.begin(), times.begin() + n);
      }
      if (!open) return out;
      if (!any) {
        if (clock.Microseconds() >= until) {
          ADD_FAILURE() << "the run did not end";
          return out;
        }
        clock.Advance(stepMs);
      }
    }
  }

  // Every `stride`-th time from `first` is k periods from the first: each sample once, in order.
  static void ExpectEvenlySpaced(const std::vector<float>& times, std::size_t stride, double periodS,
                                 std::size_t expectedSamples) {
    ASSERT_EQ(times.size(), expectedSamples * stride);
    for (std::size_t k = 0; k < expectedSamples; ++k) {
      for (std::size_t j = 0; j < stride; ++j) {
        const double expected = static_cast<double>(k) * periodS;
        const float t = times[k * stride + j];
        if (std::abs(t - expected) > 1e-6 + expected * 1e-6) {
          ADD_FAILURE() << "sample " << k << " at " << t << " s, not " << expected;
          return;
        }
      }
    }
  }
};
