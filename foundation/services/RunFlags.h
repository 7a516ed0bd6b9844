#pragma once
// The measurement run's flags: written by the run and by the main window, read by every layer.
// User-interface thread.

// True normally; while false the main window ignores the measurement's row notices.
bool MeasurementChangeFlag();
void SetMeasurementChangeFlag(bool Value);
// The run is to stop: set by Escape, the stop button and the driver; cleared when a run starts.
bool StopRequested();
void SetStopRequested(bool Value);
// The run in progress was started to go quickly, without screen updates.
bool QuickRun();
void SetQuickRun(bool Value);

// A run is in progress (its loop is running).
bool RunActive();
void SetRunActive(bool Value);
// The run in progress takes its points by hand (the step button).
bool ManualRun();
void SetManualRun(bool Value);
// The run is to stop on its own at its next pass (its duration or point count reached).
bool AutoStopRequested();
void SetAutoStopRequested(bool Value);

// Measured results arrived that no save has written yet; cleared when results are saved and
// when an activity opens or closes.
bool ResultsUnsaved();
void SetResultsUnsaved(bool Value);

// Set while the main window runs an activity whose interface description is not in the board
// list of the local settings.
bool InterfaceNotListed();
void SetInterfaceNotListed(bool Value);

// All clear, as at program start.
void ResetRunFlags();
