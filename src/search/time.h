// Time allocation and the timer thread.
#pragma once
#include <cstdint>

#include "config/config.h"

// The least time, in centiseconds, a move leaves on the clock: 5% of it, at
// least 50 ms, never more than half.
constexpr int32_t CLOCK_RESERVE_MIN = 5;
// What a move costs beyond its allotment (the timer's last centisecond, the
// stop and the answer's trip), taken off allotments shorter than SHORT_MOVE.
constexpr int32_t MOVE_OVERHEAD = 2;
constexpr int32_t SHORT_MOVE = 100;

// The most a move may be allotted of ownTime centiseconds: the clock less its
// reserve, and less the centisecond by which the timer fires late.
int32_t ClockLimit(int32_t ownTime);

// Decides the time of this move, clears StopSearch and starts the timer
// (except for an untimed console search); returns the divisor used.
int AllocateTime(TimeControl& tc, int moveNumber);

// Ends every running timer at its next poll, whatever the stop flags say then.
void RetireTimers();
