/*
 * Decides which analysis method runs and what the user may ask of it, apart from the controls. A
 * list position becomes a type, the type picks a creator from the table, and the number of loaded
 * points then limits the sinusoid counts and snapshot dimensions offered. The text readers and
 * steppers keep a typed M inside those limits, and result codes become messages. The method table
 * and the settings are shared by the whole program, and names are empty until
 * LoadSignalMethodNames has run.
 */
#include "analysis/signal/model/SignalMethods.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analysis/signal/model/AutoEsprit.h"
#include "data/measurement/TimeUnits.h"
#include "foundation/text/LanguageFile.h"
#include "numerics/frequency/MethodCodes.h"
#include "numerics/processes/LP.h"
#include "numerics/processes/ORAProny.h"

namespace {

constexpr int32_t MostSinusoids = 8;
constexpr int32_t AutomaticLargestM = 40;

// The order is the type number less one, so a new entry must keep to the Signal constants. Being
// local to the function, the table is built at the first call, whatever the start-up order of
// other files.
std::array<TSignalMethod, 5>& Methods() {
  static std::array<TSignalMethod, 5> methods = {
      TSignalMethod{"", NewFFTMethod}, TSignalMethod{"", NewLPMethod}, TSignalMethod{"", NewEspritMethod},
      TSignalMethod{"", NewPronyMethod}, TSignalMethod{"", NewAutoEspritMethod}};
  return methods;
}

TSignalSettings settings;

}  // namespace

std::unique_ptr<TProcess> NewFFTMethod(double, double, double, double) { return std::make_unique<TFFT>(); }
std::unique_ptr<TProcess> NewLPMethod(double, double, double, double) { return std::make_unique<TLP>(); }
std::unique_ptr<TProcess> NewEspritMethod(double, double, double, double) { return std::make_unique<TRESPRIT>(); }
std::unique_ptr<TProcess> NewPronyMethod(double, double, double, double) { return std::make_unique<TORAProny>(); }
std::unique_ptr<TProcess> NewAutoEspritMethod(double, double, double, double) {
  return std::make_unique<tREspritAuto>();
}

// A type outside 1..5 is clamped rather than refused: 0 gives FFT, 9 gives the ESPRIT that chooses
// M itself.
const TSignalMethod& SignalMethod(int32_t Type) {
  return Methods()[static_cast<size_t>(std::clamp(Type, 1, SignalAutoEsprit) - 1)];
}

// Reads texts 1038 to 1041; the fifth entry keeps an empty name, as it is not listed.
void LoadSignalMethodNames() {
  for (int32_t i = 0; i < SignalMethodCount; ++i)
    Methods()[static_cast<size_t>(i)].Name = Lstr(static_cast<uint16_t>(1038 + i));
}

bool IsEspritType(int32_t Type) { return Type == SignalEsprit || Type == SignalAutoEsprit; }
bool IsModelType(int32_t Type) { return IsEspritType(Type) || Type == SignalProny; }

int32_t SignalTypeFor(int32_t Position, bool AutomaticUp) {
  if (Position < 1 || Position > SignalMethodCount) Position = SignalFFT;
  return Position == SignalEsprit && AutomaticUp ? SignalAutoEsprit : Position;
}

TFrequencyUnit FrequencyUnitFor(uint8_t TimeUnit) {
  if (TimeUnit == 1) return {0.001, 1042};
  if (TimeUnit == 2) return {1.0, 1042};
  if (TimeUnit >= 3 && TimeUnit <= 6) return {1.0 / ColumnTimeUnitFactor(TimeUnit), 1043};
  return {1.0, 1043};
}

std::string TMInterval::Text() const { return "(" + std::to_string(Low) + ".." + std::to_string(High) + ")"; }

// A negative N counts as 0. For N = 100 half is 50, which stays 50 for a typed M and becomes 40
// for the automatic search.
int32_t LargestSnapshot(int32_t N, bool Automatic) {
  return std::min(std::max(N, 0) / 2, Automatic ? AutomaticLargestM : MaxSnapshotDimension);
}

TMInterval SnapshotInterval(int32_t p, int32_t N, bool Automatic) { return {p + 2, LargestSnapshot(N, Automatic)}; }

// For N = 20 Prony gets 19 / 3 = 6 and ESPRIT min(7, 10 - 2) = 7. For N = 3 ESPRIT's second bound
// is 1 - 2 = -1, which the final clamp turns into 0.
int32_t SinusoidChoiceCount(int32_t Type, int32_t N) {
  N = std::max(N, 0);
  int32_t count = 0;
  if (Type == SignalProny)
    count = N >= 1 ? (N - 1) / 3 : 0;
  else if (IsEspritType(Type))
    count = std::min((N + 1) / 3, LargestSnapshot(N, Type == SignalAutoEsprit) - 2);
  return std::clamp(count, 0, MostSinusoids);
}

TListChoices ListChoicesFor(int32_t Type, TProcess& Method) {
  TListChoices out;
  if (Type == SignalFFT) return out;
  if (Type == SignalLP) {
    const int32_t n = Method.ParameterChoiceCount();
    for (int32_t i = 0; i < n; ++i) out.Values.push_back(Method.ParameterChoice(i));
    out.Default = n > 0 ? Method.DefaultParameterChoice() : -1;
    return out;
  }
  const int32_t n = SinusoidChoiceCount(Type, Method.InputCount());
  for (int32_t i = 1; i <= n; ++i) out.Values.push_back(i);
  // An index, not a count: entry 1 is two sinusoids, entry 0 is taken when just one is offered,
  // and -1 stands for an empty list.
  out.Default = n > 0 ? std::min(1, n - 1) : -1;
  return out;
}

std::string ListValueText(int32_t Value) { return Value == 0 ? LstrPlain(1044) : std::to_string(Value); }

std::optional<int32_t> ReadDigits(const std::string& Text) {
  if (Text.empty()) return std::nullopt;
  int64_t v = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping after each digit keeps v * 10 + 9 far inside 64 bits, so a long text cannot
    // overflow.
    v = std::min<int64_t>(v * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(v);
}

std::string BoundedMText(const std::string& Text, const TMInterval& Interval, int32_t Fallback) {
  int32_t m = ReadDigits(Text).value_or(Fallback);
  // The lower bound is applied last and wins in an empty interval: 9 in (5..3) becomes 3 and then
  // 5.
  m = std::min(m, Interval.High);
  m = std::max(m, Interval.Low);
  return std::to_string(m);
}

std::optional<std::string> StepMText(const std::string& Text, int32_t Direction, const TMInterval& Interval) {
  const std::optional<int32_t> m = ReadDigits(Text);
  if (!m) return std::nullopt;
  // A value outside the interval can jump to the nearer bound: in (4..15) a step up from 1 gives
  // max(2, 4) = 4, and a step down from 99 gives min(98, 15) = 15.
  if (Direction > 0 && *m < Interval.High) return std::to_string(std::max(*m + 1, Interval.Low));
  if (Direction < 0 && *m > Interval.Low) return std::to_string(std::min(*m - 1, Interval.High));
  return std::nullopt;
}

int32_t DecimalsFromText(const std::string& Text) {
  const std::optional<int32_t> d = ReadDigits(Text);
  return d && *d <= 255 ? *d : 2;
}

std::string SignalFailureText(int32_t Code, int32_t P, int32_t N, int32_t Largest, const std::string& ExceptionText) {
  switch (Code) {
    case SpectralWrongParameter:
      return LstrByName("SignalErrorWrongParam");
    case SpectralSnapshotTooSmall:
      return LstrByNameFmt("SignalErrorWrongM", std::to_string(P + 2));
    case SpectralTooFewPoints:
      return LstrByNameFmt("SignalErrorTooFewObservations", std::to_string(std::max(N, 0) / 2));
    case SpectralTooManySinusoids:
      return LstrByNameFmt("SignalErrorTooManyFrequencies", std::to_string(Largest));
    case SpectralNoEigenvalues:
      return LstrByName("SignalErrorUnableFindEigenVals");
    case SpectralSingularBand:
      return LstrByName("SignalErrorSingularity");
    case 11:
      return LstrByNameFmt("MethodFailed", ExceptionText);
    case SpectralTapped:
      return std::string();
    default:
      return LstrByNameFmt("SignalErrorOther", std::to_string(Code));
  }
}

std::string SignalResultHint(int32_t Code, const std::string& ExceptionText) {
  if (Code == SpectralNoConvergence) return LstrByName("SignalErrorNoConvergence");
  if (Code == 11) return LstrByNameFmt("MethodFailed", ExceptionText);
  return std::string();
}

TSignalSettings& SignalSettings() { return settings; }

void ResetSignalMethodsState() {
  settings = {};
  for (TSignalMethod& m : Methods()) m.Name.clear();
}
