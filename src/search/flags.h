// The flags a search shares with the front end and the time allocation: the
// stop flags, the protocol in force and the UCI pondering flags. They live with
// the search because its time allocation reads and clears them; the front end
// writes them.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<bool> StopSearch;     // stop the whole search now
extern std::atomic<bool> SearchAborted;  // the current iteration is over

// MODE_QUIET prints no search lines at all (the bench runs in it).
enum : uint32_t { MODE_CONSOLE = 0, MODE_QUIET = 1, MODE_UCI = 2 };

extern std::atomic<uint32_t> ProtocolMode;  // main's mode line; the bench; AllocateTime reads it
extern std::atomic<int32_t> infiniteMode;   // UCI "go"; the monitor's "stop"
extern std::atomic<int32_t> ponderWait;     // UCI "go"; the monitor; AllocateTime clears it
extern std::atomic<int32_t> ponderAllowed;  // UCI "isready"; AllocateTime clears it
