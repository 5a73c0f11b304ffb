// Search contexts, the search flags and the entry points of a search.
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "board/score.h"
#include "eval/pawntable.h"
#include "search/flags.h"
#include "search/tt.h"

// Plies a search line reaches: the root's and quiescence's up to its limit.
constexpr int SEARCH_PLIES = 129;
// A node's move list is its ply's row: a stack frame above a page takes a
// probe of each page on Windows, and the rows' starts fall on different
// cache sets (a row is a cache line longer than the list).
typedef MoveEntry MoveRow[MAX_MOVES + 8];

// The per-thread search context; the main one holds the game.
struct SearchThread : PositionStack {
    Move killers[64][2];
    uint16_t history[2][64][64];
    uint32_t historyWrites[2];  // changes to each side's counters, for the cached picking keys
    uint8_t threadNumber;
    pthread_t handle;
    uint8_t depth;
    uint8_t seldepth;
    int16_t alpha, beta;
    MoveEntry* rootEnd;
    MoveEntry rootList[MAX_MOVES];
    uint8_t tbPieces;
    uint64_t result;
    EvalCache evalCache;
    MoveRow lists[SEARCH_PLIES];
};

extern SearchThread mainThread;                  // the game
extern SearchThread helperThreads[MAX_THREADS];  // helper i uses helperThreads[i - 1]

extern PvLine bestLine;  // winner's line of the last finished iteration
extern uint8_t winnerSeldepth;
extern Move ponderMove;

// Packed result: move in bits 0..31, signed score in bits 32..47.
inline uint64_t PackResult(Move m, int16_t score) { return uint64_t(m) | (uint64_t(uint16_t(score)) << 32); }
inline Move ResultMove(uint64_t r) { return Move(r & 0xFFFFFFFFu); }
inline int16_t ResultScore(uint64_t r) { return int16_t(uint16_t(r >> 32)); }

// Stack of a helper search thread. A line of the search takes about 1 KB a
// ply in a release build (the move lists are the context's), and the deepest
// it can make, alpha-beta to ply 64 and quiescence on to ply 128, some 150 KB.
constexpr size_t HELPER_STACK_BYTES = size_t(2) << 20;

// Best move and score for the game position of main; 0 when it has no legal move.
uint64_t Think(SearchThread& main);

// How the search reports: the front end installs its printers before the first
// search; an entry left null reports nothing.
struct SearchReport {
    // After each iteration Think accepts, and once for a single root move: the
    // packed result and the best line; ctx gives the depth, the selective depth
    // and the root position.
    void (*iteration)(const SearchThread& ctx, uint64_t result, const PvLine& line);
};
extern SearchReport searchReport;
