// The evaluation's caches, one set per search thread: the pawn table (the
// pawn-structure results by pawn key) and the last scores by board.
#pragma once
#include <cstddef>
#include <cstdint>

#include "board/keys.h"
#include "board/position.h"

// Both sides' pawn-structure results for one placing of the pawns, in White's
// view (either side to move): the two pawn sets identify the placing exactly,
// so the key only chooses the record. A zeroed record holds the results of a
// board without pawns. 8-byte aligned on every word size (32-bit x86 aligns uint64_t
// to 4), so that a table of a given size holds as many entries everywhere.
struct alignas(8) PawnEntry {
    uint64_t whitePawns, blackPawns;
    uint64_t passed;   // both sides' passed pawns
    int16_t score[2];  // [0] White's, [1] Black's (each seen from its own side)
    uint8_t count[2];
    // Each side's lone-bishop colour term for a bishop on a light square (of
    // its own view); on a dark one it is the negation.
    int8_t weakness[2];
};
static_assert(sizeof(PawnEntry) == 32);

// A static score and the board it was computed for: the score depends on the
// men alone, so a record that holds the same planes holds the same score.
struct ScoreEntry {
    uint64_t stm, typeBit0, typeBit1, typeBit2;
    int16_t score;
};
constexpr uint64_t SCORE_RECORDS = 1ULL << 13;

// The evaluation's caches of one search thread: the pawn table (pawn-structure
// results by pawn record key) and the score records (the last scores by board).
struct EvalCache {
    PawnEntry* pawns;
    void* pawnBlock;     // what the allocation returned, to release
    size_t pawnBytes;    // its length when it is a mapping, else 0
    uint64_t pawnCount;  // a power of two, 0 when none
    // SCORE_RECORDS records; null when none could be allocated (the
    // evaluation then always computes).
    ScoreEntry* scores;
    void* scoreBlock;
    size_t scoreBytes;
};

// Smallest table the fallback tries before giving up.
constexpr uint64_t PAWN_MIN_COUNT = 1ULL << 15;  // 1 MiB of records

// Frees and allocates count zeroed records (smaller on failure, or when
// spareBytes would not be left, said so), and the score records beside them.
int AllocatePawnTable(EvalCache& cache, uint64_t count, int megabytes, bool announce, int threadNumber,
                      uint64_t spareBytes = 0);

void ClearPawnTable(EvalCache& cache);
void FreePawnTable(EvalCache& cache);

// The key of the pawn record of a board with this pawn key and side to move:
// the pawn key without its side term.
inline uint64_t PawnRecordKey(uint64_t pawnKey, uint32_t blackToMove) {
    return pawnKey ^ keySide[blackToMove & 1];
}
inline uint64_t PawnRecordKey(const Position& p) { return PawnRecordKey(p.pawnKey, p.blackToMove); }

// The pawn record and the score record that key chooses (the tables must exist).
inline PawnEntry* PawnSlot(const EvalCache& cache, uint64_t key) {
    return cache.pawns + (key & (cache.pawnCount - 1));
}
inline ScoreEntry* ScoreSlot(const EvalCache& cache, uint64_t key) {
    return cache.scores + (key & (SCORE_RECORDS - 1));
}

// Starts loading the record of key into the cache.
inline void PrefetchPawn(const EvalCache& cache, uint64_t key) {
    if (cache.pawns) __builtin_prefetch(PawnSlot(cache, key));
}

// Starts loading the score record the evaluation reads first for the board of key:
// both of its ends, as half of the records cross a cache line.
inline void PrefetchScore(const EvalCache& cache, uint64_t key) {
    if (cache.scores) {
        const char* e = reinterpret_cast<const char*>(ScoreSlot(cache, key));
        __builtin_prefetch(e);
        __builtin_prefetch(e + sizeof(ScoreEntry) - 1);
    }
}

// The record at key when it holds these pawns of White and of Black, else null.
inline const PawnEntry* ProbePawn(const EvalCache& cache, uint64_t key, uint64_t whitePawns,
                                  uint64_t blackPawns) {
    if (!cache.pawns) return nullptr;
    const PawnEntry* e = PawnSlot(cache, key);
    return e->whitePawns == whitePawns && e->blackPawns == blackPawns ? e : nullptr;
}
// Writes e into the record at key.
inline void StorePawn(EvalCache& cache, uint64_t key, const PawnEntry& e) {
    if (cache.pawns) *PawnSlot(cache, key) = e;
}
