// Which protocol is in force, and the UCI flags the time manager reads.
#pragma once
#include <atomic>
#include <cstdint>

enum : uint32_t { MODE_CONSOLE = 0, MODE_UCI = 2 };

extern std::atomic<uint32_t> ProtocolMode;
extern std::atomic<int32_t> infiniteMode;
extern std::atomic<int32_t> ponderWait;
extern std::atomic<int32_t> ponderAllowed;
