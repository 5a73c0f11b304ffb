// The pondering monitor: while a "go ponder" or "go infinite" search runs, it
// alone reads standard input and waits for "ponderhit" or "stop".
#pragma once
#include <cstddef>
#include <cstdint>

// Stack of a monitor thread: a line reader, and the time allocation at a ponder hit.
constexpr size_t MONITOR_STACK_BYTES = size_t(256) << 10;

// Starts the monitor thread (UCI mode only; any other mode does nothing).
// Call it once per "go", after the time control of that "go" is filled in:
// the monitor may hand it to the time manager at any moment.
void StartPonderMonitor(uint32_t protocolMode);

// The thread body.
void tPonderUCIMonitor();

// Tells the monitor that the search of this "go" has returned (or that the
// book answered): a stop or ponder hit no longer needs to reach a search.
void PonderSearchDone();

// Waits until no monitor runs any more, so that the next command owns the
// input and the time control again.
void WaitPonderMonitor();
