/*
 * Computes a signal's value at a given time and reads the rows of a CSV signal. Value picks the
 * formula by kind and keeps no state, so equal times give equal results in whatever order they are
 * asked for. ParseSignalCsv guarantees what the lookup in Csv relies on: finite numbers and times
 * that don't go back.
 */
#include "platform/i2c/Signal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

// The SplitMix64 step: inputs that differ in one bit give unrelated outputs, so neighbouring
// microseconds look independent.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// In (0, 1].
double Uniform(std::uint64_t bits) { return (static_cast<double>(bits >> 11) + 1.0) * 0x1.0p-53; }

// Hashes seed and time, rounded to a microsecond, into two uniform numbers and turns them into a
// normal one by the Box-Muller formula. Uniform excludes 0, which keeps the logarithm finite.
double Noise(const Signal& s, double seconds) {
  const auto micro = static_cast<std::uint64_t>(std::llround(seconds * 1e6));
  const std::uint64_t h = Mix(s.seed ^ Mix(micro));
  const double u1 = Uniform(h);
  const double u2 = Uniform(Mix(h));
  return s.mean + s.deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double Csv(const Signal& s, double seconds) {
  const auto& p = s.points;
  if (p.empty()) return 0;
  if (seconds <= p.front().first) return p.front().second;
  if (seconds >= p.back().first) return p.back().second;
  // Finds the first row later than the time asked for. Rows with equal times therefore form a
  // step: with (0,0), (1,0), (1,5), (2,5), time 1 gives 5.
  auto next = std::upper_bound(p.begin(), p.end(), seconds,
                               [](double t, const std::pair<double, double>& row) { return t < row.first; });
  auto prev = next - 1;
  const double span = next->first - prev->first;
  if (span <= 0) return next->second;
  return prev->second + (next->second - prev->second) * (seconds - prev->first) / span;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Accepts the text only if all of it is one finite number. from_chars takes no leading plus, hence
// the strip.
bool ParseDouble(std::string_view s, double& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

double Signal::Value(double seconds) const {
  switch (kind) {
    case SignalKind::Constant:
      return value;
    case SignalKind::Step:
      return seconds < at ? low : high;
    case SignalKind::Ramp:
      return start + slope * seconds;
    case SignalKind::Sine:
      return offset +
             amplitude * std::sin(2.0 * std::numbers::pi * frequency * seconds + phase * std::numbers::pi / 180.0);
    case SignalKind::Square: {
      if (frequency <= 0) return low;
      // Position within the period, 0 to below 1. At 2 Hz, 0.6 s and 90 degrees: 1.2 + 0.25 =
      // 1.45, so 0.45, which is high for a duty of 0.5.
      double cycle = seconds * frequency + phase / 360.0;
      cycle -= std::floor(cycle);
      return cycle < duty ? high : low;
    }
    case SignalKind::Noise:
      return Noise(*this, seconds);
    case SignalKind::Csv:
      return Csv(*this, seconds);
  }
  return 0;
}

std::vector<std::pair<double, double>> ParseSignalCsv(std::string_view text) {
  std::vector<std::pair<double, double>> rows;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    // Blank lines still count, so error messages match the file's line numbers.
    if (line.empty()) continue;
    const std::size_t sep = line.find_first_of(",;");
    double t = 0, v = 0;
    const bool ok =
        sep != std::string_view::npos && ParseDouble(line.substr(0, sep), t) && ParseDouble(line.substr(sep + 1), v);
    if (!ok) {
      if (rows.empty() && lineNumber == 1) continue;  // a header
      throw std::invalid_argument("line " + std::to_string(lineNumber) + ": expected \"time,value\"");
    }
    // Equal times pass, which lets a file describe a jump.
    if (!rows.empty() && t < rows.back().first)
      throw std::invalid_argument("line " + std::to_string(lineNumber) + ": time goes back");
    if (rows.size() >= MaxSignalCsvRows)
      throw std::invalid_argument("more than " + std::to_string(MaxSignalCsvRows) + " rows");
    rows.emplace_back(t, v);
  }
  if (rows.empty()) throw std::invalid_argument("no rows");
  return rows;
}

}  // namespace platform
