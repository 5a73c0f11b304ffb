// The protocol mode and the UCI flags. Built into the output library
// (corv_output) below the search, whose time allocation reads and clears them.
#include "frontend/protocol.h"

std::atomic<uint32_t> ProtocolMode{MODE_CONSOLE};
std::atomic<int32_t> infiniteMode{0};
std::atomic<int32_t> ponderWait{0};
std::atomic<int32_t> ponderAllowed{0};
