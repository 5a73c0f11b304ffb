// The per-thread pawn tables and the score records beside them: the
// evaluation's caches.
#include "eval/pawntable.h"

#include <cstring>

#include "board/keys.h"
#include "platform/platform.h"

uint64_t PawnTableBytes(uint64_t count) {
    // A table of 2 MB or more is a mapping with up to 2 MB more for its
    // alignment, a smaller one a malloc block with 64 bytes more.
    constexpr uint64_t MAPPING = 2ULL << 20;
    const uint64_t bytes = count * sizeof(PawnEntry);
    return bytes + (bytes >= MAPPING ? MAPPING : 64) + EVAL_CACHE_COUNT * sizeof(EvalEntry) + 64;
}

int AllocatePawnTable(PawnTable& t, uint64_t count, int megabytes, bool announce, int threadNumber,
                      uint64_t spareBytes) {
    FreePawnTable(t);
    TableMemory evalBlock;
    t.evals = static_cast<EvalEntry*>(AllocateTable(EVAL_CACHE_COUNT * sizeof(EvalEntry), &evalBlock));
    t.evalBlock = evalBlock.base;
    t.evalBytes = evalBlock.bytes;
    uint64_t minimum = count < PAWN_MIN_COUNT ? count : PAWN_MIN_COUNT;
    for (uint64_t n = count; n >= minimum && n > 0; n >>= 1) {
        uint64_t bytes = n <= tableAllocLimit / sizeof(PawnEntry) ? n * sizeof(PawnEntry) : 0;
        TableMemory block;
        void* mem = AllocateTable(bytes, &block, spareBytes);
        if (mem) {
            t.block = block.base;
            t.blockBytes = block.bytes;
            t.entries = static_cast<PawnEntry*>(mem);
            t.count = n;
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

void ClearPawnTable(PawnTable& t) {
    if (t.entries) memset(static_cast<void*>(t.entries), 0, size_t(t.count) * sizeof(PawnEntry));
    if (t.evals) memset(static_cast<void*>(t.evals), 0, size_t(EVAL_CACHE_COUNT) * sizeof(EvalEntry));
}

void FreePawnTable(PawnTable& t) {
    TableMemory evalBlock{t.evalBlock, t.evalBytes};
    FreeTableMemory(evalBlock);
    t.evalBlock = nullptr;
    t.evalBytes = 0;
    t.evals = nullptr;
    TableMemory block{t.block, t.blockBytes};
    FreeTableMemory(block);
    t.block = nullptr;
    t.blockBytes = 0;
    t.entries = nullptr;
    t.count = 0;
}
