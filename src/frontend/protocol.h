// Which protocol is in force, and the UCI flags the time manager reads. Built
// into the output library (corv_output) below the search, whose time
// allocation reads and clears the flags.
#pragma once
#include <atomic>
#include <cstdint>

// MODE_QUIET prints no search lines at all (the bench runs in it).
enum : uint32_t { MODE_CONSOLE = 0, MODE_QUIET = 1, MODE_UCI = 2 };

extern std::atomic<uint32_t> ProtocolMode;  // main's mode line; the bench
extern std::atomic<int32_t> infiniteMode;   // UCI "go"; the monitor's "stop"
extern std::atomic<int32_t> ponderWait;     // UCI "go"; the monitor; AllocateTime
extern std::atomic<int32_t> ponderAllowed;  // UCI "isready"; AllocateTime
