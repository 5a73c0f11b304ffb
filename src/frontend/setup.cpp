#include "frontend/setup.h"

#include <algorithm>

#include "config/config.h"
#include "eval/pawntable.h"
#include "frontend/ponder.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/time.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

uint64_t SpareAfterPawnTables(int helpers) {
    // A "go" with both "ponder" and "infinite" starts two monitors.
    return SearchSpareBytes(helpers) + 2 * ThreadAddressSpace(MONITOR_STACK_BYTES);
}

// The least a pawn table takes.
static uint64_t SmallestPawnTable() {
    return PawnTableBytes(HashPawnEntries < PAWN_MIN_COUNT ? HashPawnEntries : PAWN_MIN_COUNT);
}

uint64_t SpareAfterTable(int helpers) {
    const uint64_t after = SpareAfterPawnTables(helpers), tables = uint64_t(helpers + 1);
    const uint64_t full = after + tables * PawnTableBytes(HashPawnEntries);
    // When not even the smallest transposition table leaves room for pawn
    // tables of the full size, the transposition table comes first and the
    // pawn tables make do with what is left, down to their smallest size.
    const uint64_t smallestTable = (TT_MIN_COUNT + 4) * sizeof(TTEntry) + (2ULL << 20);
    if (AddressSpaceFree(full + smallestTable)) return full;
    return after + tables * SmallestPawnTable();
}

// A timer and a pondering monitor run at once (a ponder hit starts the timer
// from the monitor's thread).
static constexpr int DETACHED_THREADS = 2;

void SetUpTables() {
    // Before anything the helpers could take: under a limit on threads they
    // give way, and the timer and the monitor always find their threads.
    ReserveDetachedThreads(DETACHED_THREADS, std::max(TIMER_STACK_BYTES, MONITOR_STACK_BYTES));
    AllocateTT(HashSizeEntries, HashSize, SpareAfterTable(Thread));
    // Each pawn table leaves the smallest one for each that follows it.
    const uint64_t after = SpareAfterPawnTables(Thread);
    AllocatePawnTable(mainThread.evalCache, HashPawnEntries, HashPawnSize, false, 0,
                      after + uint64_t(Thread) * SmallestPawnTable());
    for (int i = 1; i <= Thread; i++)
        AllocatePawnTable(helperThreads[i - 1].evalCache, HashPawnEntries, HashPawnSize, true, i,
                          after + uint64_t(Thread - i) * SmallestPawnTable());
    if (Syzygy) initTablebases(dtzPath, wdlPath);
}
