#pragma once
// The run-time clock: the time of the current measurement in seconds. While it runs it counts the
// multimedia timer's milliseconds at the set speed; stopped while the interface measures, it is
// the time of the point the board reads. It also holds the board that the clock and the time
// channel read: the open activity's, or a board without driver when no activity has one.
#include <cstdint>
#include <functional>

class TBoard;

void StartClock(int32_t ElapsedMs);
void StopClock();
void SetClockValue(int32_t Ms);
double ClockTime();
// Factor: the speed (1.0 real time); Offset: seconds added to every reading.
void SetClockSpeed(double Factor, double Offset);
double GetClockSpeed();
double GetClockOffset();
bool ClockRunning();

// The run's clock, started at ElapsedMs (negative too); a stop without a start does nothing.
void StartMeasurementClock(int32_t ElapsedMs);
void StopMeasurementClock();
void ResetMeasurementClock();

// Binds ipboard after the open activity changed: the activity's board (the interface services'
// ActivityBoard), or the fallback board.
void initcardint();
TBoard* ipboard();
TBoard* FallbackBoard();

// At program end: frees the fallback board, then every loaded library (each through its close
// protocol). Resets the clock's state.
void ShutdownInterface();
