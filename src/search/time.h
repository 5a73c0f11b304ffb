// Time allocation and the timer thread.
#pragma once
#include "config/config.h"

// Decides the time of this move, clears StopSearch and starts the timer
// (except for an untimed console search); returns the divisor used.
int AllocateTime(TimeControl& tc, int moveNumber);

// Ends every running timer at its next poll, whatever the stop flags say then.
void RetireTimers();
