// The program-wide search flags, the report the front end installs and the
// results of the last search.
#include "search/flags.h"

#include "search/search.h"

std::atomic<bool> StopSearch{false};
std::atomic<bool> SearchAborted{false};
std::atomic<uint32_t> ProtocolMode{MODE_CONSOLE};
std::atomic<int32_t> infiniteMode{0};
std::atomic<int32_t> ponderWait{0};
std::atomic<int32_t> ponderAllowed{0};

SearchReport searchReport{};
PvLine bestLine;
uint8_t winnerSeldepth = 0;
Move ponderMove = 0;
