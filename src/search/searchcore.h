// Internal interfaces of the search: ordering, exchange evaluation, the
// quiescence and alpha-beta searches, the root search and the helper threads.
#pragma once
#include <pthread.h>

#include <cstdint>
#include <cstring>

#include "board/move.h"
#include "board/position.h"
#include "config/config.h"
#include "search/search.h"

constexpr int MAX_PLY = 128;    // quiescence evaluates instead of going deeper
constexpr int MAX_AB_PLY = 63;  // alpha-beta hands over to quiescence past this ply
static_assert(MAX_PLY < SEARCH_PLIES && MAX_AB_PLY + 1 < SEARCH_PLIES);

// Exchange values by piece code (empty, pawn .. king).
constexpr int SEE_VALUE[8] = {0, 100, 300, 325, 500, 975, 10000, 0};

// --- Search margins, one line each for tuning ---

// Near the horizon (depth FUTILITY_DEPTH or less) the static score may end a
// node: reverse futility at eval - FUTILITY_MARGIN * depth >= beta, razoring
// when alpha - RAZOR_MARGIN * depth is above the static score.
constexpr int FUTILITY_DEPTH = 3;
constexpr int FUTILITY_MARGIN = 70;
constexpr int RAZOR_MARGIN = 70;
// The null move searches this much shallower.
constexpr int NULL_MOVE_REDUCTION = 4;
// Internal iterative deepening from this depth, at half of it.
constexpr int IID_MIN_DEPTH = 6;
// Late-move reductions: from this depth and quiet move on; the reduction is
// 2 plies when the move's history counter is below LMR_HISTORY * depth^2 and
// depth is past LMR_MIN_DEPTH, else 1.
constexpr int LMR_MIN_DEPTH = 2;
constexpr int LMR_MIN_QUIETS = 4;
constexpr int LMR_HISTORY = 10;
// Quiescence tries quiet checks on this many levels below the horizon.
constexpr int QS_CHECK_LEVELS = 2;
// Half-width of the aspiration window around the last iteration's score.
constexpr int ASPIRATION_WINDOW = 50;

// --- Shared steps of the searches ---

// The stop poll of every node: true when the search is to end now. A stop of
// the whole search also ends the current iteration, so it is recorded there.
inline bool Stopping() {
    if (StopSearch.load(std::memory_order_relaxed)) {
        SearchAborted.store(true, std::memory_order_relaxed);
        return true;
    }
    return SearchAborted.load(std::memory_order_relaxed);
}

// True when the current iteration is over (a child returned early).
inline bool Aborted() { return SearchAborted.load(std::memory_order_relaxed); }

// out = m followed by the child's line, cut to the 64 moves a line holds.
inline void SetLine(PvLine& out, Move m, const PvLine& child) {
    const int n = child.length < 63 ? child.length : 63;
    out.moves[0] = m;
    memcpy(out.moves + 1, child.moves, size_t(n) * sizeof(Move));
    out.length = uint8_t(n + 1);
}

// The step after a searched move that beats alpha: it raises alpha and becomes
// the node's best move, its line the node's line. True when it did.
inline bool RaiseAlpha(int score, Move m, const PvLine& child, int& alpha, Move& bestMove, bool& pvKnown,
                       PvLine& out) {
    if (score <= alpha) return false;
    alpha = score;
    bestMove = m;
    SetLine(out, m, child);
    pvKnown = true;
    return true;
}

// The helper-thread count of a search: the Thread setting, 1 when it is out of range.
inline int HelperCount() { return Thread >= 1 && Thread <= MAX_THREADS ? Thread : 1; }

// --- Ordering (ordering.cpp) ---

void ClearKillers(SearchThread& ctx);
void ClearHistory(SearchThread& ctx);

// Shifts killer 0 into killer 1 unless m already is killer 0.
void UpdateKiller(SearchThread& ctx, int ply, Move m);

// Adds depth squared to the counter of m for the side to move.
void UpdateHistory(SearchThread& ctx, int depth, Move m);

inline uint16_t HistoryOf(const SearchThread& ctx, Move m) {
    return ctx.history[ctx.current->blackToMove & 1][MoveFrom(m) & 63][MoveTo(m) & 63];
}

// Brings a killer of the ply to cur (from below it); true when cur now holds one.
bool PickKiller(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first);

// Brings the move with the greatest history counter at or below cur to cur.
void PickHistory(const SearchThread& ctx, MoveEntry* cur, MoveEntry* first);

// The quiet moves of a node picked in the order PickKiller and PickHistory
// give, at less cost: the killers left are counted, so that the search for
// them stops once none is left, and the history counters are read into the
// entries' info once and read again only when the side's counters change.
// Each pick also names the move the next pick will most likely bring (0 when
// none is left), so that its child's table bucket can load a move ahead; the
// guess is wrong only when the counters change in between.
// The entries whose key is not 0 are listed (keyed, by their offset from the
// list's first entry), so that a history pick scans only them; a killer pick,
// which swaps two entries, and a new reading of the keys list them again
// (listed false). Once none is left, until the counters change, each further
// pick keeps the order as it is; a list too long for keyed scans every entry,
// and keeps the order once a pick's greatest key is 0 (allZero).
struct QuietPicker {
    int killersLeft;
    uint32_t historySeen;
    Move next;
    Move afterNext;  // the pick after next, where the order is kept (else 0)
    bool allZero;
    bool listed;
    // No killer left and every key left 0: while the counters stay, each
    // pick keeps the order (PickQuiet's quick path, without a call).
    bool plain;
    int keyedCount;
    uint8_t keyed[255];
};
void StartQuietPick(const SearchThread& ctx, int ply, MoveEntry* first, MoveEntry* end, QuietPicker& q);
HOT_CALL void PickQuietScan(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first,
                            QuietPicker& q);
inline void PickQuiet(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first, QuietPicker& q) {
    if (q.plain && ctx.historyWrites[ctx.current->blackToMove & 1] == q.historySeen) {
        q.next = cur > first ? (cur - 1)->move : 0;
        q.afterNext = cur - 1 > first ? (cur - 2)->move : 0;
        return;
    }
    PickQuietScan(ctx, ply, cur, first, q);
    q.afterNext = 0;
}

// Material balance of the exchange that m starts on its to-square, for the mover.
HOT_CALL int See(const Position& p, Move m);

// True when m gives up more material than it can win back.
HOT_CALL bool IsLosingCapture(const Position& p, Move m);

// --- Searches (qsearch.cpp, alphabeta.cpp) ---

HOT_CALL int16_t QSearch(SearchThread& ctx, int depth, int ply, int alpha, int beta);
// The same for a position whose static score (Evaluate's) and checkers are known already.
HOT_CALL int16_t QSearchStand(SearchThread& ctx, int depth, int ply, int alpha, int beta, int stand,
                              uint64_t checkers);
HOT_CALL int16_t AlphaBeta(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces,
                           PvLine& out);
uint64_t RootSearch(SearchThread& ctx, int depth, int alpha, int beta, MoveEntry* begin, MoveEntry* end,
                    uint8_t tbPieces, PvLine& out);

// --- Helper threads (threads.cpp) ---

// Searches one iteration on the helpers; true and the winner's result and line
// when a helper finished first (false only when the search was stopped).
bool RunHelpers(SearchThread& main, uint64_t* result, PvLine* line);

// The thread body: root search on ctx, then the race for the iteration.
void* HelperSearch(void* ctx);

// How helper threads are created; tests replace it to make creation fail.
typedef int (*ThreadCreateFn)(pthread_t*, size_t, void* (*)(void*), void*);
extern ThreadCreateFn helperThreadCreate;
