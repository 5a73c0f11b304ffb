// The evaluation's caches, one set per search thread: the pawn table (the
// pawn-structure results by pawn key) and the last scores by board.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/position.h"

// 8-byte aligned on every word size (32-bit x86 aligns uint64_t to 4), so that a
// table of a given size holds as many entries everywhere.
struct alignas(8) PawnEntry {
    uint64_t key;
    uint64_t pawns;
    uint64_t passed;
    uint8_t count;
    int16_t score;
};
static_assert(sizeof(PawnEntry) == 32);

// A static score and the board it was computed for: the score depends on the
// men alone, so a record that holds the same planes holds the same score.
struct EvalEntry {
    uint64_t stm, typeBit0, typeBit1, typeBit2;
    int16_t score;
};
constexpr uint64_t EVAL_CACHE_COUNT = 1ULL << 13;

struct PawnTable {
    PawnEntry* entries;
    void* block;        // what the allocation returned, to release
    size_t blockBytes;  // its length when it is a mapping, else 0
    uint64_t count;     // a power of two, 0 when none
    // The thread's last scores by key, EVAL_CACHE_COUNT records; null when
    // none could be allocated (the evaluation then always computes).
    EvalEntry* evals;
    void* evalBlock;
    size_t evalBytes;
};

// Smallest table the fallback tries before giving up.
constexpr uint64_t PAWN_MIN_COUNT = 1ULL << 15;  // 1 MiB of records

// Frees and allocates count zeroed records (smaller on failure, or when
// spareBytes would not be left, said so), and the score records beside them.
int AllocatePawnTable(PawnTable& t, uint64_t count, int megabytes, bool announce, int threadNumber,
                      uint64_t spareBytes = 0);

// The most memory a pawn table of count records takes with its score records.
uint64_t PawnTableBytes(uint64_t count);
void ClearPawnTable(PawnTable& t);
void FreePawnTable(PawnTable& t);

// Starts loading the record of key into the cache.
inline void PrefetchPawn(const PawnTable& t, uint64_t key) {
    if (t.entries) __builtin_prefetch(t.entries + (key & (t.count - 1)));
}

// 1 and the cached fields when the record at key holds key and the same pawns
// (the pawns of both sides as the key's side sees them).
int ProbePawn(const PawnTable& t, uint64_t key, uint64_t pawns, int16_t* score, uint64_t* passed,
              uint8_t* count);
void StorePawn(PawnTable& t, uint64_t key, uint64_t pawns, int16_t score, uint64_t passed, uint8_t count);
