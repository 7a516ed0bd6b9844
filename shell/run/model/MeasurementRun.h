#pragma once
// The measurement run: from the run button to its end. It decides between a new and a continued
// run, hands rate, duration, channel masks and trigger to the driver, waits for the trigger,
// polls the driver while pumping messages, takes every measured point once into the current
// measurement (one row each, at its time), stops on request, at the planned number of points or
// at the row limit, repeats when the options ask, and keeps a recovery copy of a long run.
// Manual runs take their points from the step button. User-interface thread only.
#include <array>
#include <cstdint>
#include <string>

#include "drivers/kit/DriverInterface.h"
#include "shell/documents/model/RunBookkeeping.h"

class TActivity;
class TBoxWindow;
class TBoard;
class TChanDescription;
class TRunHost;
struct toptionsrec;

// The store holds at most this many rows; the last one ends the run.
constexpr int32_t RunRowLimit = 50000;

class TMeasurementRun {
public:
  // Clock: the time-zero state the window's channel services read too; nil: the run's own.
  explicit TMeasurementRun(TRunHost& Host, TRunTimeState* AClock = nullptr)
      : Clock(AClock ? *AClock : ownClock_), host_(Host) {}

  // ---- starting and stopping ----------------------------------------------------------------
  // The run button (and Escape's deferred start).
  void StartRun();
  void ContinueRun();
  // StartMs -1: a new run; else the clock resumes there.
  void RunMeasurement(bool Quick, int32_t StartMs);
  bool PrepareNewRun();
  bool StartInterface(bool NewRun);
  void StopMeasurement();
  bool RepeatNextRun();
  bool InterfaceMeasuring();
  // Sets StopRequested while a run is active.
  void RequestStop();
  // The step button, and the stop-delay button.
  void TakeManualPoint();
  void StopDelay();
  bool HasUnusableSensor();
  // The last valid time of the time channel in run-clock seconds; 0 when none.
  double LastMeasuredTime();
  // The six masks: analog in, analog out, digital in, digital out, counters, step counters.
  std::array<uint16_t, 6> ChannelMasks();

  // ---- point intake ---------------------------------------------------------------------------
  void PointIntake(bool Final);
  // One row of the current point; true when the run is to stop.
  bool TakeRow(bool Skip);
  bool SkipPoint(int32_t Index) const;
  // Resets the run bookkeeping; the host makes a fresh measurement for the open activity.
  void ResetRun();
  // A fresh current measurement for the open activity's box window and tables.
  static void MakeFreshMeasurement();
  bool TimedEventRun() const;
  bool RecoveryWanted();
  void SaveRecoveryFile();

  // ---- times and values -----------------------------------------------------------------------
  double RawRunTime(bool Measured);
  double RunTime(bool Measured);
  // The value of a store channel's source at the current point: box positions, digital bits;
  // the time channel through RunTime; 0 for other sources.
  double ChannelValueAt(const TChanDescription& Source);
  // Tells the driver which measured point the following reads refer to (0: live values).
  void SelectPointIndex(int32_t Index);

  // ---- state ------------------------------------------------------------------------------------
  // Time zero of a run that counts from its first point, and the last raw time read.
  TRunTimeState& Clock;
  int32_t PointsTaken = 0;
  int32_t TriggerState = 0;
  double LastNewPointTime = 0.0;
  double RepeatOffset = 0.0;
  // Added to every recorded time: where the repeats before reached on the series' time line.
  double SeriesOffset = 0.0;
  double PreviousRawTime = 0.0;
  bool FirstPointSeen = false;
  int32_t EventChannelIndex = -1;
  double LastRecoverySave = -1.0;
  int32_t PointsAtLastRecovery = 0;
  bool RecoveryFailed = false;
  double SavedClockSpeed = 1.0;
  double SavedClockOffset = 0.0;
  int32_t RepeatCounter = 0;
  bool DelayDone = true;
  bool StepBusy = false;

private:
  TActivity* Activity() const;
  TBoxWindow* Box() const;
  bool StartTimed(bool NewRun, toptionsrec& O);
  bool StartEvents(bool NewRun, toptionsrec& O);
  void OutputsOff();
  void RunLoop();
  bool LoopEnds();
  void WaitForDelay(const toptionsrec& O);

  TRunTimeState ownClock_;
  TRunHost& host_;
};

// Milliseconds between two tick counts, right across the counter's wrap.
inline uint32_t TicksSince(uint32_t Start, uint32_t Now) { return Now - Start; }
// Rounded and held within the 32-bit range.
int32_t SaturatedMs(double Ms);
// The rate of a timed run in Hz.
double RunRateHz(int32_t LongFrequency, uint8_t Unit);
// The driver's trigger direction of the options' TriggerUpDown.
uint8_t TriggerDirection(int16_t TriggerUpDown);
