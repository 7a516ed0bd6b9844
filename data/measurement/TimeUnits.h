#pragma once
// Time units: activities store measured times in one unit (millisecond to hour), each table
// column shows them in its own (microsecond to day). The factors between them and their unit
// texts.
#include <cstdint>
#include <string>

class lanTXTtype;

// Column time units: 0 none, 1 microsecond, 2 millisecond, 3 second, 4 minute, 5 hour, 6 day.
// Activity time units: 0 millisecond, 1 second, 2 minute, 3 hour.

// Units per second; 1 for a unit outside the scale.
double ColumnTimeUnitFactor(uint8_t AUnit);
double ActivityTimeUnitFactor(uint8_t AUnit);
// The column unit of an activity unit; 0 for none.
uint8_t ActivityToColumnTimeUnit(uint8_t AUnit);

// Durations, delays and rates of the measurement options in plain quantities. Delay units: 0 none,
// 1 millisecond, 2 second, 3 minute, 4 hour. Frequency units: 0 per second, 1 per minute, 2 per
// hour, 3 and 4 manual (no rate), 5 per millisecond. Millisecond results are rounded half to even
// and kept within the 32-bit range; NaN gives 0.
// Rounded half to even within the 32-bit range, whatever the rounding mode; NaN gives 0.
int32_t RoundToInt32(double Value);
// A duration above 2147483647 ms in any unit is exactly 2147483647.
int32_t TimeToMilliseconds(double Value, uint8_t ActivityUnit);
// Minutes count at most 6000, hours at most 100; unit 0 and unknown units give 0.
int32_t DelayToMilliseconds(double Value, uint8_t DelayUnit);
double SecondsToTimeUnit(double Seconds, uint8_t ActivityUnit);
double SecondsToIntervalUnit(double Seconds, uint8_t ColumnUnit);
// Samples per second; 0 for the manual units.
double FrequencyToHz(int32_t Rate, uint8_t FrequencyUnit);

// The factor that turns a time in the activity's unit into the column's unit.
double TimeUnitCoef(uint8_t ColumnUnit, uint8_t ActivityUnit);
// The same against the activity time unit in force.
double TimeUnitToColumnCoef(uint8_t ColumnUnit);

// The time unit of the activity file being read; the file reader sets it before it builds the
// activity ("DurationUnit"), and it counts while no activity is open.
uint8_t ReadingDurationUnit();
void SetReadingDurationUnit(uint8_t Unit);
// The open activity's time unit, else ReadingDurationUnit().
uint8_t ActivityTimeUnitInForce();

// Keyword text 149 + AUnit of ATexts (nil: the current language's) for units 1..6, else empty.
std::string TimeUnitText(uint8_t AUnit, const lanTXTtype* ATexts = nullptr);
// The column unit whose text in the current language is exactly AText; 0 when none is.
uint8_t TimeUnitFromText(const std::string& AText);
