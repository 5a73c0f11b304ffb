// The program-wide search flags and the results of the last search. Built into
// the tables library (corv_tables) with tt.cpp, whose stores read the stop flags.
#include "search/search.h"

std::atomic<bool> StopSearch{false};
std::atomic<bool> SearchAborted{false};
PvLine bestLine;
uint8_t winnerSeldepth = 0;
Move ponderMove = 0;
