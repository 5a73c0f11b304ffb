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

// Ends every running timer at its next poll, whatever the stop flags say then.
void RetireTimers();

// True when a search that has run for elapsed milliseconds has spent its
// allotment, or has come within its overhead of its fixed move time (both in
// centiseconds).
bool TimeIsUp(uint32_t elapsed, int32_t moveTime, int32_t allocated);
