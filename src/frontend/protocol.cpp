#include "frontend/protocol.h"

std::atomic<uint32_t> ProtocolMode{MODE_CONSOLE};
std::atomic<int32_t> infiniteMode{0};
std::atomic<int32_t> ponderWait{0};
std::atomic<int32_t> ponderAllowed{0};
