#pragma once
// The one-shot millisecond timer that the measurement loop waits on between two readings.
// One timer at a time, program-wide; its callback runs on the clock's timer thread and
// only writes two flags.
#include <atomic>
#include <cstdint>

// When the timer fires it clears its running flag and sets Flag. True when the timer was created.
bool StartOneShotTimer(std::atomic<bool>& Flag, uint16_t DelayMs);
// Kills a running timer; after it fired this does nothing.
void StopOneShotTimer();
bool OneShotTimerRunning();
