// Every table's size, and what each leaves free for what comes after it.
#include "search/memory.h"

#include "config/config.h"
#include "eval/pawntable.h"
#include "platform/platform.h"
#include "search/searchcore.h"
#include "search/tt.h"

// Room for the C library beyond the counted stacks: the stdio buffers, lines
// and the tablebase registry.
static constexpr uint64_t LIBRARY_SPARE = 16ULL << 20;

// What the engine still allocates once every table is there: the helpers'
// stacks, with their guard pages, and room for the C library.
static uint64_t SpareAfterTables(int helpers) {
    return uint64_t(helpers) * ThreadAddressSpace(HELPER_STACK_BYTES) + LIBRARY_SPARE;
}

// Pawn records of one cache: the setting's, or 4 MB worth before any
// settings are read (the command-line bench).
static uint64_t PawnRecords() { return HashPawnEntries ? HashPawnEntries : HashEntries(4); }

// The most a cache of count pawn records takes with its score records.
static uint64_t CacheFootprint(uint64_t count) {
    return TableFootprint(count * sizeof(PawnEntry)) + TableFootprint(SCORE_RECORDS * sizeof(ScoreEntry));
}

// The least a cache takes: its pawn table's fallback stops at PAWN_MIN_COUNT.
static uint64_t SmallestCache() {
    const uint64_t n = PawnRecords();
    return CacheFootprint(n < PAWN_MIN_COUNT ? n : PAWN_MIN_COUNT);
}

// What the transposition table leaves free: every cache at its full size, or,
// when not even the smallest table leaves that much, every cache at its
// smallest (the table comes first and the caches make do with the rest).
static uint64_t SpareAfterTT(int helpers) {
    const uint64_t after = SpareAfterTables(helpers), caches = uint64_t(helpers) + 1;
    const uint64_t full = after + caches * CacheFootprint(PawnRecords());
    const uint64_t smallestTable = TableFootprint((TT_MIN_COUNT + 4) * sizeof(TTEntry));
    if (AddressSpaceFree(full + smallestTable)) return full;
    return after + caches * SmallestCache();
}

// The one way a cache is allocated: helper number's (0 for the main
// context), leaving the smallest cache for each of the helpers numbered
// above it up to helpers, and what the search needs beside.
static void AllocateCache(EvalCache& cache, int number, int helpers, bool announce) {
    AllocatePawnTable(cache, PawnRecords(), HashPawnSize, announce, number,
                      SpareAfterTables(helpers) + uint64_t(helpers - number) * SmallestCache());
}

void AllocateSearchMemory(int helpers) {
    AllocateTT(HashSizeEntries, HashSize, SpareAfterTT(helpers));
    AllocateCache(mainThread.evalCache, 0, helpers, false);
    for (int i = 1; i <= helpers; i++) AllocateCache(helperThreads[i - 1].evalCache, i, helpers, true);
}

void ResizeTT(int megabytes) {
    AllocateTT(HashEntries(megabytes), megabytes, SpareAfterTables(HelperCount()));
}

void ReplaceHelperCaches(int oldHelpers, int newHelpers) {
    for (int i = 1; i <= oldHelpers; i++) FreePawnTable(helperThreads[i - 1].evalCache);
    for (int i = 1; i <= newHelpers; i++) AllocateCache(helperThreads[i - 1].evalCache, i, newHelpers, true);
}

void EnsureHelperCaches(int helpers) {
    for (int i = 1; i <= helpers; i++)
        if (!helperThreads[i - 1].evalCache.pawns)
            AllocateCache(helperThreads[i - 1].evalCache, i, helpers, false);
}
