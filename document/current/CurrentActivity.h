#pragma once
// What the value and meter elements read of the open activity: their tables, its box window, its
// duration unit and the decimals of its times. The activity (document/activity/Activity.h)
// implements it; the elements, below the activity, see only this.
#include <cstdint>

class TActivityBoxWindow;
class TFAT;

class TCurrentActivity {
public:
  virtual ~TCurrentActivity() = default;
  // The activity's value and meter element tables; nil while it has none.
  virtual TFAT* ValueElementTable() const = 0;
  virtual TFAT* MeterElementTable() const = 0;
  // The interface box window; nil while none is attached.
  virtual TActivityBoxWindow* ActivityBoxWindow() const = 0;
  // The activity's duration unit option (0 ms, 1 s, 2 min, 3 h).
  virtual uint8_t DurationUnitOption() const = 0;
  // Decimals of times shown in a column unit (0 and 3 s, 1 µs, 2 ms, 4 min, 5 h, 6 days): the
  // sample interval's when the activity measures at a rate.
  virtual int32_t TimeDecimals(uint8_t AUnit) const = 0;
};

// The open activity; nil when none is open.
TCurrentActivity* CurrentDocumentActivity();
// Decimals of times shown in a column unit without an activity that measures at a rate.
int32_t PlainTimeDecimals(uint8_t AUnit);
// The open activity's decimals of times in a column unit; without one, the unit's alone.
int32_t CurrentTimeDecimals(uint8_t AUnit);
