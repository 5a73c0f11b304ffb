// Time allocation and the timer thread.
#pragma once
#include <cstdint>

#include "config/config.h"

// The least time, in centiseconds, a move leaves on the clock: 5% of it, at
// least 50 ms, never more than half.
constexpr int32_t CLOCK_RESERVE_MIN = 5;

// The most a move may spend of ownTime centiseconds: the clock less its reserve.
int32_t ClockLimit(int32_t ownTime);

// Decides the time of this move, clears StopSearch and starts the timer
// (except for an untimed console search); returns the divisor used.
int AllocateTime(TimeControl& tc, int moveNumber);

// Ends every running timer at its next poll, whatever the stop flags say then.
void RetireTimers();
