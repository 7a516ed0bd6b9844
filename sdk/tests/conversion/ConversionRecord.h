#pragma once
// A conversion record to build cases from, and one call of the dispatcher.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sdk/conversion/ConvertSamples.h"

namespace bexil::testing {

struct Record {
  ConversionParameters p{};

  explicit Record(std::int32_t type) {
    p.SetInt(PType, type);
    p.SetInt(PItemWidth, 2);
    p.SetInt(PItemCount, 1);
    p.SetInt(PSubChannels, 1);
    p.SetFloat(PScale, 1);
    p.SetFloat(PTimeFactor, 1e-6f);
  }
  Record& Int(int n, std::int32_t v) {
    p.SetInt(n, v);
    return *this;
  }
  Record& Float(int n, float v) {
    p.SetFloat(n, v);
    return *this;
  }
  // Vn and Rn, counted from 1.
  Record& Values(std::initializer_list<float> v) {
    int n = PValues;
    for (float x : v) p.SetFloat(n++, x);
    return *this;
  }
  Record& Points(std::initializer_list<std::int32_t> r) {
    int n = PRawPoints;
    for (std::int32_t x : r) p.SetInt(n++, x);
    return *this;
  }
};

struct Converted {
  std::vector<float> values;
  std::vector<float> times;
  std::int32_t produced = 0;
};

// `count` samples (all words one sample each when -1); raw times 1000 us apart from 0, origin 0.
// Outputs start as -7 so that untouched positions show.
inline Converted Convert(const Record& record, const std::vector<std::uint32_t>& raw, std::int32_t count = -1,
                         std::uint32_t port = 0, std::int32_t origin = 0) {
  if (count < 0) count = static_cast<std::int32_t>(raw.size() / static_cast<std::size_t>(record.p.Int(PItemCount)));
  std::vector<std::uint32_t> rawTimes(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) rawTimes[i] = static_cast<std::uint32_t>(1000 * i);
  Converted out;
  out.values.assign(raw.size() * 4 + 4, -7.0f);
  out.times.assign(raw.size() * 4 + 4, -7.0f);
  ConvertSamples(port, count, raw.data(), rawTimes.data(), out.values.data(), out.times.data(), origin, &record.p,
                 &out.produced);
  return out;
}

}  // namespace bexil::testing
