#include "data/measurement/TimeUnits.h"

#include <cmath>
#include <limits>

#include "data/activity/ActivityServices.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/conversion/NumberText.h"

namespace {
uint8_t gReadingDurationUnit = 0;
}  // namespace

uint8_t ReadingDurationUnit() { return gReadingDurationUnit; }
void SetReadingDurationUnit(uint8_t Unit) { gReadingDurationUnit = Unit; }

double ColumnTimeUnitFactor(uint8_t AUnit) {
  switch (AUnit) {
    case 1: return 1000000.0;
    case 2: return 1000.0;
    case 3: return 1.0;
    case 4: return 1.0 / 60.0;
    case 5: return 1.0 / 3600.0;
    case 6: return 1.0 / 86400.0;
  }
  return 1.0;
}

double ActivityTimeUnitFactor(uint8_t AUnit) {
  switch (AUnit) {
    case 0: return 1000.0;
    case 1: return 1.0;
    case 2: return 1.0 / 60.0;
    case 3: return 1.0 / 3600.0;
  }
  return 1.0;
}

int32_t RoundToInt32(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (Value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(RoundHalfEven(Value));
}

int32_t TimeToMilliseconds(double Value, uint8_t ActivityUnit) {
  // Each unit's limit is the whole part of 2147483647 ms in it; above it the result is the
  // millisecond limit itself, not the unit's limit converted back.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  switch (ActivityUnit) {
    case 0: return Value > 2147483647.0 ? kMax : RoundToInt32(Value);
    case 1: return Value > 2147483.0 ? kMax : RoundToInt32(Value * 1000.0);
    case 2: return Value > 35791.0 ? kMax : RoundToInt32(Value * 60000.0);
  }
  return Value > 596.0 ? kMax : RoundToInt32(Value * 3600000.0);
}

int32_t DelayToMilliseconds(double Value, uint8_t DelayUnit) {
  switch (DelayUnit) {
    case 1: return RoundToInt32(Value);
    case 2: return RoundToInt32(Value * 1000.0);
    case 3: return RoundToInt32((Value > 6000.0 ? 6000.0 : Value) * 60000.0);
    case 4: return RoundToInt32((Value > 100.0 ? 100.0 : Value) * 3600000.0);
  }
  return 0;
}

double SecondsToTimeUnit(double Seconds, uint8_t ActivityUnit) {
  switch (ActivityUnit) {
    case 0: return Seconds * 1000.0;
    case 1: return Seconds;
    case 2: return Seconds / 60.0;
  }
  return Seconds / 3600.0;
}

double SecondsToIntervalUnit(double Seconds, uint8_t ColumnUnit) {
  switch (ColumnUnit) {
    case 1: return Seconds * 1000000.0;
    case 2: return Seconds * 1000.0;
    case 4: return Seconds / 60.0;
    case 5: return Seconds / 3600.0;
    case 6: return Seconds / 3600.0 / 24.0;
  }
  return Seconds;
}

double FrequencyToHz(int32_t Rate, uint8_t FrequencyUnit) {
  switch (FrequencyUnit) {
    case 0: return Rate;
    case 1: return Rate / 60.0;
    case 3:
    case 4: return 0.0;
    case 5: return Rate * 1000.0;
  }
  return Rate / 3600.0;
}

uint8_t ActivityToColumnTimeUnit(uint8_t AUnit) { return AUnit <= 3 ? static_cast<uint8_t>(AUnit + 2) : 0; }

double TimeUnitCoef(uint8_t ColumnUnit, uint8_t ActivityUnit) {
  return ColumnTimeUnitFactor(ColumnUnit) / ActivityTimeUnitFactor(ActivityUnit);
}

uint8_t ActivityTimeUnitInForce() {
  if (const TActivityServices* activity = CurrentActivity()) return activity->MeasurementOptions().TimeUnit;
  return gReadingDurationUnit;
}

double TimeUnitToColumnCoef(uint8_t ColumnUnit) {
  // Without an open activity the unit of the file being read holds, as for every other use of
  // the activity's unit: a table read or built before its activity exists never raises here.
  return TimeUnitCoef(ColumnUnit, ActivityTimeUnitInForce());
}

std::string TimeUnitText(uint8_t AUnit, const lanTXTtype* ATexts) {
  if (AUnit < 1 || AUnit > 6) return {};
  const lanTXTtype* texts = ATexts ? ATexts : CurrentKeywordTexts();
  return texts ? texts->Text(149 + AUnit) : std::string();
}

uint8_t TimeUnitFromText(const std::string& AText) {
  if (AText.empty()) return 0;
  for (uint8_t unit = 1; unit <= 6; ++unit)
    if (TimeUnitText(unit) == AText) return unit;
  return 0;
}
