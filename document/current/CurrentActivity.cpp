#include "document/current/CurrentActivity.h"

#include "data/activity/ActivityServices.h"

TCurrentActivity* CurrentDocumentActivity() { return dynamic_cast<TCurrentActivity*>(CurrentActivity()); }

int32_t PlainTimeDecimals(uint8_t AUnit) { return AUnit == 1 || AUnit == 2 ? 0 : 2; }

int32_t CurrentTimeDecimals(uint8_t AUnit) {
  const TCurrentActivity* activity = CurrentDocumentActivity();
  return activity ? activity->TimeDecimals(AUnit) : PlainTimeDecimals(AUnit);
}
