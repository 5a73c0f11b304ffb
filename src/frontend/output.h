// The lines that report a search, in console and UCI form. Built into the output
// library (corv_output) below the search, which prints each iteration with it.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "search/search.h"

// One progress line after an iteration (ctx gives the depth and the root position).
void PrintSearchInfo(const SearchThread& ctx, uint64_t result, const PvLine& pv);

// The moves of pv, a blank after each, then the line end.
void PrintPV(const SearchThread& ctx, const PvLine& pv);

// The final line, after the best move has been played on the game position.
void PrintBestMove(uint64_t result, Move ponder);
