// The per-thread pawn tables and the score records beside them: the
// evaluation's caches.
#include "eval/pawntable.h"

#include <cstring>

#include "board/keys.h"
#include "platform/platform.h"

// Sets up, clears and releases the two caches of one thread. Allocation first releases what the
// cache holds, so its fields must be zeroed or come from an earlier call. Lookups test the table
// pointers for null, so evaluation runs without either table. The result is 1 only for a pawn
// table of the full count; a missing score table does not change it.
int AllocatePawnTable(EvalCache& cache, uint64_t count, int megabytes, bool announce, int threadNumber,
                      uint64_t spareBytes) {
    FreePawnTable(cache);
    TableMemory scoreMemory;
    cache.scores = static_cast<ScoreEntry*>(AllocateTable(SCORE_RECORDS * sizeof(ScoreEntry), &scoreMemory));
    cache.scoreBlock = scoreMemory.base;
    cache.scoreBytes = scoreMemory.bytes;
    uint64_t minimum = count < PAWN_MIN_COUNT ? count : PAWN_MIN_COUNT;
    // Halving keeps a power of two, which the index mask in PawnSlot needs: from 1 << 17 it tries
    // 4, 2, then 1 MiB. The n > 0 test ends the loop when count is 0.
    for (uint64_t n = count; n >= minimum && n > 0; n >>= 1) {
        // Dividing the limit avoids overflow in the product.
        uint64_t bytes = n <= tableAllocLimit / sizeof(PawnEntry) ? n * sizeof(PawnEntry) : 0;
        TableMemory block;
        void* mem = AllocateTable(bytes, &block, spareBytes);
        if (mem) {
            cache.pawnBlock = block.base;
            cache.pawnBytes = block.bytes;
            cache.pawns = static_cast<PawnEntry*>(mem);
            cache.pawnCount = n;
            if (n == count) {
                if (announce)
                    Out("Allocated %i MB for the HashPawn Table for Thread %i\n", megabytes, threadNumber);
                return 1;
            }
            Out("Allocated %i MB for the HashPawn Table for Thread %i\n", int(bytes >> 20), threadNumber);
            return 0;
        }
        if (n == count) Out("HashPawn Table Memory Allocation Failed!\n");
    }
    // The evaluation then computes the pawn terms every time.
    Out("#DEBUG: no HashPawn Table for Thread %i\n", threadNumber);
    return 0;
}

void ClearPawnTable(EvalCache& cache) {
    // Sized by record count, since pawnBytes is 0 for a block that is not a mapping.
    if (cache.pawns) ClearTableMemory(cache.pawns, size_t(cache.pawnCount) * sizeof(PawnEntry));
    if (cache.scores) ClearTableMemory(cache.scores, size_t(SCORE_RECORDS) * sizeof(ScoreEntry));
}

void FreePawnTable(EvalCache& cache) {
    TableMemory scoreMemory{cache.scoreBlock, cache.scoreBytes};
    FreeTableMemory(scoreMemory);
    cache.scoreBlock = nullptr;
    cache.scoreBytes = 0;
    cache.scores = nullptr;
    TableMemory block{cache.pawnBlock, cache.pawnBytes};
    FreeTableMemory(block);
    cache.pawnBlock = nullptr;
    cache.pawnBytes = 0;
    // Must be null whenever pawnCount is 0, as the mask would then let every key bit through.
    cache.pawns = nullptr;
    cache.pawnCount = 0;
}
