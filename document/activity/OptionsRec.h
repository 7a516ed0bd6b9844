#pragma once
// The measurement options of an activity: one 264-byte record that the activity keeps twice
// (in force and as saved) and hands whole to the interface drivers, so its layout is binding:
// every offset, width and reserved byte below, little-endian.
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

// One alternative interface box; Num 0 is an empty entry.
struct toptionsbox {
  uint8_t Num;
  uint8_t Atype;
  uint8_t ABits;
  uint8_t AKind;
};

struct toptionsrec {
  uint8_t Kind;  // 1 time-based, 3 event-based; 1 with NewFreqUnit 3 or 4 is the manual method
  uint8_t Reserved01[7];
  double NumPoints;
  int32_t DurationMs;  // TimeToMilliseconds(Duration, DurationUnit)
  uint8_t Reserved14[4];
  double Duration;
  uint8_t DurationUnit;  // 0 ms, 1 s, 2 min, 3 h; also the time unit of the table columns
  uint8_t Reserved21[3];
  uint8_t NewFreqUnit;  // 0 per second, 1 per minute, 2 per hour, 3 manual, 4 manual with counters, 5 per ms
  uint8_t AlwaysQuickly;
  uint8_t Reserved26;  // never set
  uint8_t PupilLevel;
  uint8_t Language[4];  // length byte 0..3, then up to 3 characters
  int32_t PreTriggerMs;
  double PreTriggerTime;
  uint8_t PreTriggerTimeUnit;
  uint8_t Reserved39;
  int16_t TriggerUpDown;  // 0 no trigger; 1 (any positive but 2), negative, 2: the three directions
  int16_t TriggerPosition;
  uint8_t Reserved3E[2];
  double TriggerVolt;
  int16_t StepPosition;
  uint8_t AnimateDigital;
  uint8_t UseIt;  // use the alternative boxes
  toptionsbox AlternativeBoxes[8];
  int16_t MonitorSpeed;
  uint8_t Reserved6E;
  uint8_t MeasureMode;  // 1 normal, 2 data logger
  int16_t Samples;      // ManualSamples capped at 32767, for older readers
  uint8_t Reserved72[2];
  int32_t DelayMs;  // DelayToMilliseconds(Delay, DelayUnit)
  double Delay;
  uint8_t DelayUnit;  // 0 none, 1 ms, 2 s, 3 min, 4 h
  uint8_t Reserved81[17];
  uint8_t Reserved92;  // never set; the event limit applies while it is 0
  uint8_t T0atfirstpulse;
  uint8_t Reserved94;
  uint8_t AngleUnits;  // 0 radians, 1 degrees
  uint8_t FirstPointAtStart;
  uint8_t ResetCountersEachInterval;
  uint8_t UseTimeForEventDriven;
  uint8_t Reserved99[3];
  int32_t UseEvents;  // events combined into one point
  uint8_t ReservedA0[16];
  // A text reference in the original layout; a pointer has no place in a record that crosses
  // into a driver, so it stays four zero bytes.
  uint32_t ReservedTextB0;
  uint8_t ReservedB4[12];
  double EventThreshold;
  uint8_t EventDirection;
  uint8_t T0atfirstpulseManual;
  uint8_t DoubleClickType;
  uint8_t ReservedCB;
  int32_t EventDrivenSamples;
  int32_t ManualSamples;
  uint8_t RepeatUse;
  uint8_t RepeatCondition;  // 0 at once, 1 after RepeatDelayUser
  uint8_t RepeatUseCount;   // repeat RepeatCount times, else until stopped
  uint8_t ReservedD7;
  int32_t RepeatCount;
  uint8_t ReservedDC[4];
  double RepeatDelayUser;
  uint8_t RepeatDelayUnit;  // 0 ms, 1 s, 2 min, 3 h
  uint8_t ReservedE9[3];
  uint32_t ReservedTextEC;  // as ReservedTextB0
  uint8_t ReservedF0[4];
  int32_t LongFrequency;  // in the unit NewFreqUnit gives
  uint8_t AlwaysMonitor;
  uint8_t ShowOldRuns;
  uint8_t ReservedFA[2];
  int32_t UseEventsSkipEventsAtStart;
  uint8_t Reserved100;  // never read; 1 in a new record
  uint8_t EnableDataAsSound;
  uint8_t Reserved102[6];
};

#pragma pack(pop)

static_assert(sizeof(toptionsbox) == 4);
static_assert(sizeof(toptionsrec) == 264);
static_assert(offsetof(toptionsrec, Kind) == 0x00);
static_assert(offsetof(toptionsrec, NumPoints) == 0x08);
static_assert(offsetof(toptionsrec, DurationMs) == 0x10);
static_assert(offsetof(toptionsrec, Duration) == 0x18);
static_assert(offsetof(toptionsrec, DurationUnit) == 0x20);
static_assert(offsetof(toptionsrec, NewFreqUnit) == 0x24);
static_assert(offsetof(toptionsrec, AlwaysQuickly) == 0x25);
static_assert(offsetof(toptionsrec, Reserved26) == 0x26);
static_assert(offsetof(toptionsrec, PupilLevel) == 0x27);
static_assert(offsetof(toptionsrec, Language) == 0x28);
static_assert(offsetof(toptionsrec, PreTriggerMs) == 0x2c);
static_assert(offsetof(toptionsrec, PreTriggerTime) == 0x30);
static_assert(offsetof(toptionsrec, PreTriggerTimeUnit) == 0x38);
static_assert(offsetof(toptionsrec, TriggerUpDown) == 0x3a);
static_assert(offsetof(toptionsrec, TriggerPosition) == 0x3c);
static_assert(offsetof(toptionsrec, TriggerVolt) == 0x40);
static_assert(offsetof(toptionsrec, StepPosition) == 0x48);
static_assert(offsetof(toptionsrec, AnimateDigital) == 0x4a);
static_assert(offsetof(toptionsrec, UseIt) == 0x4b);
static_assert(offsetof(toptionsrec, AlternativeBoxes) == 0x4c);
static_assert(offsetof(toptionsrec, MonitorSpeed) == 0x6c);
static_assert(offsetof(toptionsrec, MeasureMode) == 0x6f);
static_assert(offsetof(toptionsrec, Samples) == 0x70);
static_assert(offsetof(toptionsrec, DelayMs) == 0x74);
static_assert(offsetof(toptionsrec, Delay) == 0x78);
static_assert(offsetof(toptionsrec, DelayUnit) == 0x80);
static_assert(offsetof(toptionsrec, Reserved92) == 0x92);
static_assert(offsetof(toptionsrec, T0atfirstpulse) == 0x93);
static_assert(offsetof(toptionsrec, AngleUnits) == 0x95);
static_assert(offsetof(toptionsrec, FirstPointAtStart) == 0x96);
static_assert(offsetof(toptionsrec, ResetCountersEachInterval) == 0x97);
static_assert(offsetof(toptionsrec, UseTimeForEventDriven) == 0x98);
static_assert(offsetof(toptionsrec, UseEvents) == 0x9c);
static_assert(offsetof(toptionsrec, ReservedTextB0) == 0xb0);
static_assert(offsetof(toptionsrec, EventThreshold) == 0xc0);
static_assert(offsetof(toptionsrec, EventDirection) == 0xc8);
static_assert(offsetof(toptionsrec, T0atfirstpulseManual) == 0xc9);
static_assert(offsetof(toptionsrec, DoubleClickType) == 0xca);
static_assert(offsetof(toptionsrec, EventDrivenSamples) == 0xcc);
static_assert(offsetof(toptionsrec, ManualSamples) == 0xd0);
static_assert(offsetof(toptionsrec, RepeatUse) == 0xd4);
static_assert(offsetof(toptionsrec, RepeatCondition) == 0xd5);
static_assert(offsetof(toptionsrec, RepeatUseCount) == 0xd6);
static_assert(offsetof(toptionsrec, RepeatCount) == 0xd8);
static_assert(offsetof(toptionsrec, RepeatDelayUser) == 0xe0);
static_assert(offsetof(toptionsrec, RepeatDelayUnit) == 0xe8);
static_assert(offsetof(toptionsrec, ReservedTextEC) == 0xec);
static_assert(offsetof(toptionsrec, LongFrequency) == 0xf4);
static_assert(offsetof(toptionsrec, AlwaysMonitor) == 0xf8);
static_assert(offsetof(toptionsrec, ShowOldRuns) == 0xf9);
static_assert(offsetof(toptionsrec, UseEventsSkipEventsAtStart) == 0xfc);
static_assert(offsetof(toptionsrec, Reserved100) == 0x100);
static_assert(offsetof(toptionsrec, EnableDataAsSound) == 0x101);

// The options of a new activity; the language is the language list's default, through
// SwitchActivityLanguage (which switches the keyword texts to it).
void DefaultOptions(toptionsrec& Options);
// Every byte 0: where the activity reader starts.
void ClearOptions(toptionsrec& Options);

// The language code of the record (at most 3 characters), and setting it (cut to 3 bytes).
std::string OptionsLanguage(const toptionsrec& Options);
void SetOptionsLanguage(toptionsrec& Options, const std::string& Code);

// Byte for byte.
bool SameOptions(const toptionsrec& A, const toptionsrec& B);
