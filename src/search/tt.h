// The transposition table, shared by every search thread.
#pragma once
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "board/move.h"
#include "board/position.h"
#include "board/score.h"

enum : int { BOUND_NONE = 0, BOUND_EXACT = 1, BOUND_UPPER = 2, BOUND_LOWER = 3 };

// check = key ^ data. Two relaxed atomics: a torn entry fails the check.
struct TTEntry {
    std::atomic<uint64_t> check;
    std::atomic<uint64_t> data;
};

// The data word: depth in bits 0..5, bound 6..7, search age 8..15, score
// 16..31, move 32..63. Its packing and its fields, side by side.
constexpr int TT_DEPTH_MASK = 63;
// The deepest store: an iteration of depth 64 ("go depth 64") and the helpers
// one ply deeper. The word keeps depth AND 63, so 64 and 65 read back as 0 and
// 1: shallower than searched, which only makes the entry serve fewer probes.
constexpr int TT_MAX_STORE_DEPTH = 65;

inline uint64_t TTWord(Move move, int16_t score, uint8_t age, int bound, int depth) {
    assert(bound >= BOUND_NONE && bound <= BOUND_LOWER);
    assert(depth >= 0 && depth <= TT_MAX_STORE_DEPTH);
    return (uint64_t(move) << 32) | (uint64_t(uint16_t(score)) << 16) | (uint64_t(age) << 8) |
           (uint64_t(bound & 3) << 6) | uint64_t(depth & TT_DEPTH_MASK);
}
inline int TTDepth(uint64_t d) { return int(d & TT_DEPTH_MASK); }
inline int TTBound(uint64_t d) { return int((d >> 6) & 3); }
inline int TTAge(uint64_t d) { return int((d >> 8) & 0xFF); }
inline int16_t TTScore(uint64_t d) { return int16_t(uint16_t(d >> 16)); }
inline Move TTMove(uint64_t d) { return Move(d >> 32); }

extern TTEntry* tt;       // count + 4 entries
extern uint64_t ttCount;  // entries of the table (a power of two), 0 when none

// Smallest table the fallback tries before giving up.
constexpr uint64_t TT_MIN_COUNT = 1ULL << 16;  // 1 MiB of entries

// Frees the old table and allocates count + 4 zeroed entries. When that fails,
// or would not leave spareBytes of memory for what the engine allocates after
// the table, it halves the count until an allocation succeeds and says so.
// Returns 1 when the requested size was allocated.
int AllocateTT(uint64_t count, int megabytes, uint64_t spareBytes = 0);
void ClearTT(uint64_t count);

// Starts loading the bucket of key into the cache, for a probe that follows soon.
inline void PrefetchTT(uint64_t key) {
    if (!tt) return;
    const TTEntry* first = tt + (key & (ttCount - 1));
    __builtin_prefetch(first);
    __builtin_prefetch(first + 3);
}

// A usable score, TT_UNUSABLE or TT_MISS; *data gets the entry's data word on a hit.
HOT_CALL int16_t ProbeTT(const Position& p, uint64_t* data, uint8_t depth, uint8_t ply, int16_t alpha,
                         int16_t beta);
HOT_CALL void StoreTT(const Position& p, uint8_t depth, uint8_t ply, uint8_t bound, int16_t score, Move move);

// The same with the bucket starting at a given index (console hprobe/hstore).
int16_t ProbeTTAt(uint64_t index, const Position& p, uint64_t* data, uint8_t depth, uint8_t ply,
                  int16_t alpha, int16_t beta);
HOT_CALL void StoreTTAt(uint64_t index, const Position& p, uint8_t depth, uint8_t ply, uint8_t bound,
                        int16_t score, Move move);

// Writes DumpHash/dump.csv; moves are written for the side given.
void DumpTT(uint64_t count, uint32_t blackToMove);
