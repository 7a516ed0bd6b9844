#include "foundation/services/RunFlags.h"

namespace {

struct TRunFlags {
  bool MeasurementChangeFlag = true;
  bool StopRequested = false;
  bool QuickRun = false;
  bool InterfaceNotListed = false;
  bool RunActive = false;
  bool ManualRun = false;
  bool AutoStopRequested = false;
  bool ResultsUnsaved = false;
};

TRunFlags gFlags;

}  // namespace

bool MeasurementChangeFlag() { return gFlags.MeasurementChangeFlag; }
void SetMeasurementChangeFlag(bool Value) { gFlags.MeasurementChangeFlag = Value; }
bool StopRequested() { return gFlags.StopRequested; }
void SetStopRequested(bool Value) { gFlags.StopRequested = Value; }
bool QuickRun() { return gFlags.QuickRun; }
void SetQuickRun(bool Value) { gFlags.QuickRun = Value; }
bool InterfaceNotListed() { return gFlags.InterfaceNotListed; }
void SetInterfaceNotListed(bool Value) { gFlags.InterfaceNotListed = Value; }
bool RunActive() { return gFlags.RunActive; }
void SetRunActive(bool Value) { gFlags.RunActive = Value; }
bool ManualRun() { return gFlags.ManualRun; }
void SetManualRun(bool Value) { gFlags.ManualRun = Value; }
bool AutoStopRequested() { return gFlags.AutoStopRequested; }
void SetAutoStopRequested(bool Value) { gFlags.AutoStopRequested = Value; }
bool ResultsUnsaved() { return gFlags.ResultsUnsaved; }
void SetResultsUnsaved(bool Value) { gFlags.ResultsUnsaved = Value; }
void ResetRunFlags() { gFlags = TRunFlags(); }
