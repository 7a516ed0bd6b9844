#pragma once
// The signal window's methods without its controls: the method table with its names, the type a
// list position gives, the frequency unit of a time unit, the sinusoid counts and the snapshot
// dimensions a method accepts on N points, the numbers read from the edits, the messages by code
// and the settings remembered between windows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TProcess;

// Types: 1 FFT, 2 linear prediction, 3 ESPRIT with a typed M, 4 Prony, 5 ESPRIT choosing M
// itself (not listed).
constexpr int32_t SignalFFT = 1, SignalLP = 2, SignalEsprit = 3, SignalProny = 4, SignalAutoEsprit = 5;
constexpr int32_t SignalMethodCount = 4;  // listed

// A creator gets the data extent, which it does not use, and answers a new, empty method.
using TSignalCreator = std::unique_ptr<TProcess> (*)(double XMin, double XMax, double YMin, double YMax);
struct TSignalMethod {
  std::string Name;
  TSignalCreator Creator = nullptr;
};
std::unique_ptr<TProcess> NewFFTMethod(double, double, double, double);
std::unique_ptr<TProcess> NewLPMethod(double, double, double, double);
std::unique_ptr<TProcess> NewEspritMethod(double, double, double, double);
std::unique_ptr<TProcess> NewPronyMethod(double, double, double, double);
std::unique_ptr<TProcess> NewAutoEspritMethod(double, double, double, double);

// Entries 1..5 by type.
const TSignalMethod& SignalMethod(int32_t Type);
// Names of entries 1..4 from the language texts, once at start-up.
void LoadSignalMethodNames();

bool IsEspritType(int32_t Type);
bool IsModelType(int32_t Type);  // ESPRIT (both) and Prony: decibels, a sum of squares, a model
// ESPRIT chosen with the automatic button up chooses M itself.
int32_t SignalTypeFor(int32_t Position, bool AutomaticUp);

// The frequency unit of a column time unit (0 none .. 6 day): the factor that turns x values
// into its time base, and the language text of its name.
struct TFrequencyUnit {
  double Factor = 1.0;
  uint16_t Text = 1043;
};
TFrequencyUnit FrequencyUnitFor(uint8_t TimeUnit);

// The snapshot dimensions ESPRIT accepts for p sinusoids on N points: p + 2 up to N div 2, at
// most 512, or 40 when it chooses M itself. Empty when Low > High.
struct TMInterval {
  int32_t Low = 0, High = -1;
  bool Empty() const { return Low > High; }
  std::string Text() const;  // "(" Low ".." High ")"
};
int32_t LargestSnapshot(int32_t N, bool Automatic);
TMInterval SnapshotInterval(int32_t p, int32_t N, bool Automatic);

// The sinusoid counts the type accepts on N points (the list offers 1..count): Prony at most
// min(8, (N - 1) div 3), ESPRIT at most min(8, (N + 1) div 3, Mmax - 2); 0 for the others.
int32_t SinusoidChoiceCount(int32_t Type, int32_t N);

// The list of a method that takes one: the values offered and the entry selected first.
struct TListChoices {
  std::vector<int32_t> Values;
  int32_t Default = -1;
};
TListChoices ListChoicesFor(int32_t Type, TProcess& Method);
// The text of a list value: the value, or text 1044 for 0 (automatic order).
std::string ListValueText(int32_t Value);

// An edit's digits read saturated: none for an empty text or one with other characters; a value
// beyond 32 bits reads as INT32_MAX.
std::optional<int32_t> ReadDigits(const std::string& Text);
// The M text a method selection puts into the edit: the text read (Fallback when unreadable),
// limited to the interval's upper bound and then its lower one.
std::string BoundedMText(const std::string& Text, const TMInterval& Interval, int32_t Fallback = 40);
// One arrow step of M within the interval; none for an unreadable text or at the bound.
std::optional<std::string> StepMText(const std::string& Text, int32_t Direction, const TMInterval& Interval);
// The amplitude column's decimals: an integer 0..255, else 2.
int32_t DecimalsFromText(const std::string& Text);

// The message of a failed calculation: empty for code 12 (a tap: the window beeps). P: the
// sinusoids asked for, N the points loaded, Largest the most sinusoids offered.
std::string SignalFailureText(int32_t Code, int32_t P, int32_t N, int32_t Largest, const std::string& ExceptionText);
// The hint of a successful calculation: no convergence (10), an exception's message (11), or
// empty.
std::string SignalResultHint(int32_t Code, const std::string& ExceptionText);

// What a window remembers for the next one, for the program run.
struct TSignalSettings {
  int32_t Method = -1;  // list index, -1 none
  int32_t Scale = -1;
  int32_t ListIndex = -1;
  bool Automatic = true;
  std::string MText;
};
TSignalSettings& SignalSettings();

void ResetSignalMethodsState();
