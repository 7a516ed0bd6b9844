// The dispatcher, the rules every routine shares, the default conversion and the calibration
// table conversions. Float arithmetic unless a step is said to be double.
#include "sdk/conversion/ConvertSamples.h"

#include <algorithm>
#include <cmath>

#include "sdk/conversion/ConversionRoutines.h"

namespace bexil {

namespace conversion {

SampleRun::SampleRun(std::uint32_t port_, std::int32_t count_, const std::uint32_t* raw, const std::uint32_t* rawTimes,
                     float* values, float* times, std::int32_t origin, const ConversionParameters& record)
    : p(record),
      port(static_cast<int>(port_)),
      count(count_ > 0 ? static_cast<std::size_t>(count_) : 0),
      stride(record.Int(PItemCount) > 1 ? static_cast<std::size_t>(record.Int(PItemCount)) : 1),
      k(record.Float(PScale)),
      z(record.Float(PZero)),
      a(record.Float(PGain)),
      b(record.Float(POffset)),
      raw_(raw),
      rawTimes_(rawTimes),
      values_(values),
      times_(times),
      origin_(origin) {}

std::int32_t SampleRun::SignedWord(std::uint32_t word) const {
  const int shift = SignShift();
  return static_cast<std::int32_t>(word << shift) >> shift;
}

int SampleRun::SignShift() const {
  const std::int32_t width = p.Int(PItemWidth);
  return p.Int(PSigned) == 1 && width >= 1 && width < 4 ? 32 - 8 * width : 0;
}

float SampleRun::Time(std::size_t sample, std::size_t item) const {
  if (ValuesOnly() || !rawTimes_) return 0;
  const auto distance = static_cast<std::int32_t>(rawTimes_[sample * stride + item] - static_cast<std::uint32_t>(origin_));
  return static_cast<float>(distance) * p.Float(PTimeFactor) + p.Float(PTimeOffset);
}

void SampleRun::Put(std::size_t position, float value, float time) const {
  values_[position] = value;
  PutTime(position, time);
}

void SampleRun::PutTime(std::size_t position, float time) const {
  if (!ValuesOnly() && times_) times_[position] = time;
}

std::int32_t SampleRun::Deliver(std::size_t sample, const float* sampleValues, const float* sampleTimes, int n,
                                int selected) const {
  if (AllSubChannels()) {
    const int m = SubChannels();
    const std::size_t base = static_cast<std::size_t>(m) * sample;
    for (int j = 0; j < std::min(m, n); ++j)
      Put(base + static_cast<std::size_t>(j), sampleValues[j], sampleTimes[j]);
    return m;
  }
  if (selected < 0 || selected >= n) {
    Put(sample, 0.0f, sampleTimes[0]);
  } else {
    Put(sample, sampleValues[selected], sampleTimes[selected]);
  }
  return 1;
}

int SampleRun::CurrentSubChannel() const {
  const std::int32_t s = p.Int(PSubChannel);
  return s >= 0 && s < 4 ? s : -1;
}

namespace {

std::int32_t Count(const SampleRun& run) { return static_cast<std::int32_t>(run.count); }

float V(const SampleRun& run, int n) { return run.p.Float(PValues - 1 + n); }
std::int32_t R(const SampleRun& run, int n) { return run.p.Int(PRawPoints - 1 + n); }

// The low half swapped, signed when the sensor's data are.
std::int32_t SwappedRaw(const SampleRun& run, std::uint32_t w) {
  const std::uint32_t v = LowSwapped(w);
  return run.p.Int(PSigned) == 1 ? Signed16(v) : static_cast<std::int32_t>(v);
}

std::int32_t ConvertByType(const SampleRun& run) {
  switch (run.p.Int(PType)) {
    case 1:
    case 2:
    case 3:
      return CalibrationLine(run);
    case 4:
      return Cubic(run);
    case 10:
      return Thermocouple(run);
    case 11:
      return ThreeAxis(run);
    case 12:
      return Barometer(run);
    case 13:
      return SignedTemperature(run);
    case 14:
      return PackedTemperature(run);
    case 15:
      return Colour(run);
    case 17:
      return Humidity(run);
    case 18:
      return GpsConversion(run);
    case 19:
      return ThreePointLine(run);
    case 20:
    case 27:
      return ClampedLine(run);
    case 21:
      return GateEvents(run);
    case 23:
      return WeatherStation(run);
    case 25:
      return TenBitSegments(run);
    case 26:
      return TwoSegmentSets(run);
    case 28:
      return LinearPolynomial(run);
    case 29:
      return SevenPointTable(run);
    case 30:
      return Angle(run);
    case 31:
      return EventTotal(run);
    case 32:
      return EventTimes(run);
    case 33:
      return SignedDefault(run);
    case 34:
      return TaggedValues(run);
    default:
      return DefaultConversion(run);
  }
}

}  // namespace

std::int32_t DefaultConversion(const SampleRun& run) {
  const int shift = run.SignShift();
  const float a = run.a, b = run.b, k = run.k, z = run.z;
  run.EachSample([=](std::uint32_t w) {
    const auto x = static_cast<float>(static_cast<std::int32_t>(w << shift) >> shift);
    return (x * a + b) * k + z;
  });
  return Count(run);
}

std::int32_t SignedDefault(const SampleRun& run) {
  if (run.p.Int(PSigned) != 1) return Count(run);
  return DefaultConversion(run);
}

// One to three points; in high-rate mode the points of the second set, shifted by the type.
std::int32_t CalibrationLine(const SampleRun& run) {
  const ConversionParameters& p = run.p;
  const int type = p.Int(PType);
  const int s = p.Int(PHighRate) != 0 ? type : 0;
  auto v = [&](int n) { return p.Float(PValues - 1 + n + s); };
  auto r = [&](int n) { return p.Int(PRawPoints - 1 + n + s); };
  const bool memory = p.Int(PCalibrationForm) == 7;
  const bool signedData = p.Int(PSigned) == 1;
  const float k = run.k, z = run.z;
  auto bits = [memory](std::uint32_t w) { return memory ? (w & 0xFFFF) : LowSwapped(w); };
  if (type == 1) {
    const float factor = v(1) / static_cast<float>(r(1));
    run.EachSample([=](std::uint32_t w) {
      const std::uint32_t b = bits(w);
      const std::int32_t x = signedData ? Signed16(b) : static_cast<std::int32_t>(b);
      return static_cast<float>(x) * factor * k + z;
    });
  } else if (type == 2) {
    const Line line(r(1), v(1), r(2), v(2));
    run.EachSample([=](std::uint32_t w) {
      const std::uint32_t b = bits(w);
      const std::int32_t x = signedData ? Signed16(b) : static_cast<std::int32_t>(b);
      return line.At16(x) * k + z;
    });
  } else {
    const Line upper(r(1), v(1), r(2), v(2)), lower(r(2), v(2), r(3), v(3));
    const std::int32_t middle = r(2);
    if (p.Int(PItemWidth) == 4) {
      run.EachSample([=](std::uint32_t w) {
        const auto x = static_cast<std::int32_t>(memory ? w : Reversed(w));
        return (x < middle ? lower(x) : upper(x)) * k + z;
      });
    } else {
      const bool rising = r(1) <= r(3);
      run.EachSample([=](std::uint32_t w) {
        const std::int32_t x = Signed16(bits(w));
        return ((x < middle) == rising ? upper.At16(x) : lower.At16(x)) * k + z;
      });
    }
  }
  return Count(run);
}

std::int32_t Cubic(const SampleRun& run) {
  const float m = static_cast<float>(R(run, 5) - R(run, 6)) / static_cast<float>(R(run, 1) - R(run, 2));
  const float c = ((static_cast<float>(R(run, 6)) - static_cast<float>(R(run, 2)) * m) +
                   (static_cast<float>(R(run, 5)) - static_cast<float>(R(run, 1)) * m)) /
                  2;
  double coefficient[4];
  for (int n = 0; n < 4; ++n) coefficient[n] = static_cast<double>(V(run, n + 1)) * 1e-9;
  run.EachSample([&](std::uint32_t w) {
    const double y = static_cast<float>(SwappedRaw(run, w)) * m + c;
    const double value =
        (coefficient[0] + coefficient[1] * y + coefficient[2] * std::pow(y, 2) + coefficient[3] * std::pow(y, 3)) *
            run.k +
        run.z;
    return static_cast<float>(value);
  });
  return Count(run);
}

// Celsius at unit position 0, Fahrenheit at 1; no value at other positions.
std::int32_t SignedTemperature(const SampleRun& run) {
  const float g = run.a * run.k;
  const std::int32_t unit = run.Unit(0);
  run.EachSample([&](std::uint32_t w) {
    const auto x = static_cast<float>(Signed16(w & 0xFFFF));
    if (unit == 0) return x * g + run.z;
    if (unit == 1) return static_cast<float>(static_cast<double>(x * g) * 1.8 + run.z + 32);
    return 0.0f;
  });
  return Count(run);
}

std::int32_t PackedTemperature(const SampleRun& run) {
  const std::int32_t unit = run.Unit(0);
  run.EachSample([&](std::uint32_t w) {
    float x = static_cast<float>(w & 0xFF) * 0.0625f + static_cast<float>((w >> 4) & 0xF0);
    if (w & 0x1000) x -= 256;
    if (unit == 0) return x + run.z;
    if (unit == 1) return static_cast<float>(static_cast<double>(x) * 1.8 + run.z + 32);
    return 0.0f;
  });
  return Count(run);
}

std::int32_t ThreePointLine(const SampleRun& run) {
  const Line upper(R(run, 1), V(run, 1), R(run, 2), V(run, 2)), lower(R(run, 2), V(run, 2), R(run, 3), V(run, 3));
  run.EachSample([&](std::uint32_t w) {
    const std::int32_t x = Signed16(LowSwapped(w));
    return run.Scaled(x >= R(run, 2) ? upper.At16(x) : lower.At16(x));
  });
  return Count(run);
}

// Types 20 and 27: a two-point line that never goes below 0; 27 reads a memory calibration's
// words unswapped.
std::int32_t ClampedLine(const SampleRun& run) {
  const bool unswapped = run.p.Int(PType) == 27 && run.p.Int(PCalibrationForm) == 7;
  const bool signedData = run.p.Int(PSigned) == 1;
  const Line line(R(run, 1), V(run, 1), R(run, 2), V(run, 2));
  run.EachSample([&](std::uint32_t w) {
    const std::uint32_t b = unswapped ? (w & 0xFFFF) : LowSwapped(w);
    const std::int32_t x = signedData ? Signed16(b) : static_cast<std::int32_t>(b);
    const float value = run.Scaled(line.At16(x));
    return value < 0 ? 0.0f : value;
  });
  return Count(run);
}

std::int32_t TenBitSegments(const SampleRun& run) {
  if (run.stride < 2) return 0;
  const float offset = run.z + run.b;
  for (std::size_t i = 0; i < run.count; ++i) {
    const std::int32_t x =
        static_cast<std::int32_t>(run.Word(i, 0) & 0xFF) + static_cast<std::int32_t>(run.Word(i, 1) & 3) * 256;
    const auto xf = static_cast<float>(x);
    float value =
        x > R(run, 1) ? xf * V(run, 1) * run.k + V(run, 2) + offset : xf * V(run, 3) * run.k + V(run, 4) + offset;
    if (run.Unit(0) != 0) value *= 0.1f;
    run.Put(i, value, run.Time(i));
  }
  return Count(run);
}

// Two segments of (gain, offset) pairs: the first set for normal readings, the second in
// high-rate mode and for values-only conversions.
std::int32_t TwoSegmentSets(const SampleRun& run) {
  const bool second = run.ValuesOnly() || run.p.Int(PHighRate) != 0;
  const int pair = second ? 4 : 0;
  const std::int32_t breakpoint = second ? R(run, 2) : R(run, 1);
  run.EachSample([&](std::uint32_t w) {
    const std::int32_t x = Signed16(w & 0xFFFF);
    const auto xf = static_cast<float>(x);
    return x > breakpoint ? xf * V(run, pair + 1) * run.k + V(run, pair + 2) + run.z
                          : xf * V(run, pair + 3) * run.k + V(run, pair + 4) + run.z;
  });
  return Count(run);
}

std::int32_t LinearPolynomial(const SampleRun& run) {
  const float g = run.k * run.a;
  const float c = run.z + run.b;
  float coefficients[8];
  for (int n = 0; n < 8; ++n) coefficients[n] = V(run, n + 1);
  const std::int32_t form = run.p.Int(PCalibrationForm);
  run.EachSample([&](std::uint32_t w) {
    const std::int32_t x = run.SignedWord(w);
    if (run.ValuesOnly()) return static_cast<float>(x) * g + c;
    return EvalCalibrationPolynomial(form, coefficients, x) * g + c;
  });
  return Count(run);
}

// Seven points; below the first a line through the origin, beyond the last the last segment
// extended. A raw number on a point belongs to the segment that ends there.
std::int32_t SevenPointTable(const SampleRun& run) {
  const auto stride = static_cast<std::size_t>(run.SubChannels());
  for (std::size_t i = 0; i < run.count; ++i) {
    const auto x = static_cast<std::int32_t>(HighSwapped(run.Word(i)));
    float value = 0;
    if (x <= R(run, 1)) value = V(run, 1) / static_cast<float>(R(run, 1)) * static_cast<float>(x);
    for (int s = 1; s <= 6; ++s) {
      if (s == 6 && x >= R(run, 7)) break;
      if (R(run, s) < x && x <= R(run, s + 1)) value = Line(R(run, s), V(run, s), R(run, s + 1), V(run, s + 1))(x);
    }
    if (x >= R(run, 7)) value = Line(R(run, 6), V(run, 6), R(run, 7), V(run, 7))(x);
    run.Put(stride * i, value, run.Time(i));
  }
  return Count(run);
}

}  // namespace conversion

float EvalCalibrationPolynomial(std::int32_t form, const float* c, std::int32_t x) {
  const auto xf = static_cast<float>(x);
  if (form == 257) return c[1] * xf + c[0];
  if (form == 258) return ((c[2] * xf) + c[1]) * xf + c[0];
  if (form >= 259 && form <= 263) {
    const int degree = form - 256;
    float power[8];
    power[2] = static_cast<float>(std::int64_t{x} * x);
    for (int n = 3; n <= degree; ++n) power[n] = xf * power[n - 1];
    float sum = c[1] * xf;
    for (int n = degree; n >= 2; --n) sum += c[n] * power[n];
    return sum + c[0];
  }
  if (form == 512) return static_cast<float>(static_cast<double>(c[0]) * std::pow(static_cast<double>(x), c[1]));
  return -1.0f;
}

int ConvertSamples(std::uint32_t port, std::int32_t count, const std::uint32_t* raw, const std::uint32_t* rawTimes,
                   float* values, float* times, std::int32_t origin, const ConversionParameters* record,
                   std::int32_t* result) {
  if (port > 3 || !record) {
    for (std::int32_t i = 0; i < count; ++i) {
      values[i] = static_cast<float>(static_cast<std::int32_t>(raw[i]));
      if (origin != ValuesOnly && rawTimes && times)
        times[i] = static_cast<float>(static_cast<std::int32_t>(rawTimes[i] - static_cast<std::uint32_t>(origin)));
    }
    if (result) *result = 0;
    return 1;
  }
  const conversion::SampleRun run(port, count, raw, rawTimes, values, times, origin, *record);
  const std::int32_t produced = conversion::ConvertByType(run);
  if (result) *result = produced;
  return 1;
}

}  // namespace bexil
