// Time allocation and the timer thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "config/config.h"

// Stack of a timer thread: it polls the clock and prints at most a line.
constexpr size_t TIMER_STACK_BYTES = size_t(256) << 10;

// Decides the time of this move, clears StopSearch and starts the timer
// (except for an untimed console search); returns the divisor used.
int AllocateTime(TimeControl& tc, int moveNumber);

// Ends every running timer at its next poll, whatever the stop flags say then,
// and forgets a spent time.
void RetireTimers();

// The time of the move is spent: the stop flags go up once the search holds a
// move it chose, and before that the search ends as soon as it has one
// (MoveChosen). Called by the timer at every poll from then on.
void SpendTime();

// Think, after an iteration it accepted: the search holds a move it chose, so
// a spent time may stop it from now on. True when the time is spent already,
// and the search ends here.
bool MoveChosen();

// Think, as it returns: no search holds a chosen move until the next one does.
void SearchEnded();

// True when a search that has run for elapsed milliseconds has spent its
// allotment, or has come within its overhead of its fixed move time (both in
// centiseconds).
bool TimeIsUp(uint32_t elapsed, int32_t moveTime, int32_t allocated);
