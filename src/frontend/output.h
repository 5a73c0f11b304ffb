// The lines that report a search, in console and UCI form. The search reports
// each iteration through the interface it declares (SearchReport); the front
// end installs PrintSearchInfo there.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "search/search.h"

// Installs PrintSearchInfo as the search's iteration report; start-up calls it.
void InstallSearchReport();

// One progress line after an iteration (ctx gives the depth and the root position).
void PrintSearchInfo(const SearchThread& ctx, uint64_t result, const PvLine& pv);

// The moves of pv, a blank after each, then the line end.
void PrintPV(const SearchThread& ctx, const PvLine& pv);

// The final line, after the best move has been played on the game position.
void PrintBestMove(uint64_t result, Move ponder);
