#pragma once
// Captures on the simulated sound input in virtual time: the capture thread moves the clock by
// its own waits, and the test waits in real time, so that only the capture sets the pace.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "drivers/bexilsndce/WaveInOutThread.h"
#include "platform/ce/Clock.h"
#include "platform/wave/WaveIn.h"

// Negative before sample `edge`, positive from it on: a rising trigger at level 0 fires there
// and nowhere else, and every sample shows which one it is.
class EdgeSource final : public platform::WaveSource {
public:
  explicit EdgeSource(std::uint64_t edge) : edge_(edge) {}
  static std::int16_t Value(std::uint64_t k, std::uint64_t edge) {
    const auto v = static_cast<std::int16_t>(1 + k % 30000);
    return k < edge ? static_cast<std::int16_t>(-v) : v;
  }
  void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Value(first + i, edge_);
  }

private:
  std::uint64_t edge_;
};

// A square wave of 100 samples a period whose amplitude is amplitude(k).
class SquareSource final : public platform::WaveSource {
public:
  explicit SquareSource(std::function<std::int16_t(std::uint64_t)> amplitude) : amplitude_(std::move(amplitude)) {}
  void Fill(std::uint64_t first, std::uint32_t, std::span<std::int16_t> out) const override {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint64_t k = first + i;
      const std::int16_t a = amplitude_(k);
      out[i] = (k / 50) % 2 == 0 ? a : static_cast<std::int16_t>(-a);
    }
  }

private:
  std::function<std::int16_t(std::uint64_t)> amplitude_;
};

class CaptureTest : public ::testing::Test {
protected:
  // Waits in real time until the condition holds, at most a minute.
  static bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 60000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  bool WaitForEnd(bexilsndce::TWaveInThread& capture) {
    return WaitUntil([&] { return !capture.IsRunning(); });
  }

  platform::VirtualClock clock;
  platform::ScopedClock scopedClock{clock};
};
