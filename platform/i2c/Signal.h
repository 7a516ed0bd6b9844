#pragma once
// The signal of a simulated sensor: a value for every moment of board time (seconds). It is a
// pure function of time, so that samples do not depend on how the board batches them.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class SignalKind { Constant, Step, Ramp, Sine, Square, Noise, Csv };

struct Signal {
  SignalKind kind = SignalKind::Constant;
  double value = 0;  // constant
  double low = 0;    // step before `at`; square's low part
  double high = 0;   // step from `at` on; square's high part
  double at = 0;
  double start = 0;  // ramp: start + slope * t
  double slope = 0;
  double offset = 0;  // sine: offset + amplitude * sin(2 pi frequency t + phase)
  double amplitude = 0;
  double frequency = 1;  // sine and square, Hz
  double phase = 0;      // degrees
  double duty = 0.5;     // square: part of each period that is high
  double mean = 0;       // noise: normal distribution, fixed by seed and time
  double deviation = 0;
  std::uint64_t seed = 0;
  std::vector<std::pair<double, double>> points;  // CSV: (time, value), times not decreasing

  double Value(double seconds) const;
};

// Rows "time,value" (or with ';'), a header line allowed; linear between rows, held before the
// first and after the last. Throws std::invalid_argument naming the line of a fault.
std::vector<std::pair<double, double>> ParseSignalCsv(std::string_view text);

constexpr std::size_t MaxSignalCsvRows = 1000000;

}  // namespace platform
