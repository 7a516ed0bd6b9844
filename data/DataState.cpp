#include "data/DataState.h"

#include "data/activity/ActivityServices.h"
#include "data/formula/FormulaSyntax.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/measurement/ValueColl.h"
#include "data/services/DataServices.h"
#include "data/tables/TableIdentifiers.h"

void ResetDataState() {
  SetCurrentActivity(nullptr);
  SetCurrentMeasurement(nullptr);
  PreviousMeasurements()->Clear();
  ClearDataChanged();
  ResetValueLimitWarning();
  SetReadingDurationUnit(0);
  ResetIdentifierContext();
  ClearFormulaError();
  InstallDataServices({});
}
