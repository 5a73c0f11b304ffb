// The shared transposition table.
#include "search/tt.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "platform/platform.h"
#include "search/search.h"

TTEntry* tt = nullptr;
uint64_t ttCount = 0;

static TableMemory ttBlock;  // the table's memory as allocated

// Bytes of count entries and the four past the end, or 0 when it cannot be represented.
static uint64_t TTBytes(uint64_t count) {
    if (count > (UINT64_MAX / sizeof(TTEntry)) - 4) return 0;
    return (count + 4) * sizeof(TTEntry);
}

int AllocateTT(uint64_t count, int megabytes, uint64_t spareBytes) {
    FreeTableMemory(ttBlock);
    tt = nullptr;
    ttCount = 0;
    uint64_t minimum = count < TT_MIN_COUNT ? count : TT_MIN_COUNT;
    for (uint64_t n = count; n >= minimum && n > 0; n >>= 1) {
        TableMemory block;
        void* mem = AllocateTable(TTBytes(n), &block, spareBytes);
        if (mem) {
            ttBlock = block;
            tt = static_cast<TTEntry*>(mem);
            ttCount = n;
            if (n == count) {
                Out("Allocated %i MB for the Hash Table\n", megabytes);
                return 1;
            }
            Out("Allocated %i MB for the Hash Table\n", int((n * sizeof(TTEntry)) >> 20));
            return 0;
        }
        if (n == count) Out("Hash Table Memory Allocation Failed!\n");
    }
    // Probes then miss and stores do nothing: the search still runs.
    Out("#DEBUG: no Hash Table could be allocated\n");
    return 0;
}

void ClearTT(uint64_t count) {
    if (!tt) return;
    if (count > ttCount) count = ttCount;  // a caller may still hold the size asked for
    ClearTableMemory(tt, size_t(count + 4) * sizeof(TTEntry));
}

// Probe of the four entries starting at first.
static int16_t ProbeBucket(TTEntry* first, uint64_t key, uint64_t* data, uint8_t depth, uint8_t ply,
                           int16_t alpha, int16_t beta) {
    // 1. The first entry whose check word matches the key.
    for (int i = 0; i < 4; i++) {
        uint64_t d = first[i].data.load(std::memory_order_relaxed);
        uint64_t c = first[i].check.load(std::memory_order_relaxed);
        if ((c ^ d) != key) continue;
        // 2. The move and bound are wanted even when the score is not.
        *data = d;
        // 3. Too shallow.
        if (TTDepth(d) < depth) return TT_UNUSABLE;
        // 4. Mate distances count from this node again.
        int score = TTScore(d);
        if (score > MATE_BOUND)
            score -= ply;
        else if (score < -MATE_BOUND)
            score += ply;
        // 5. By bound type.
        switch (TTBound(d)) {
            case BOUND_EXACT:
                return int16_t(score);
            case BOUND_UPPER:
                return score <= alpha ? int16_t(score) : TT_UNUSABLE;
            case BOUND_LOWER:
                return score >= beta ? int16_t(score) : TT_UNUSABLE;
            default:
                return TT_UNUSABLE;
        }
    }
    return TT_MISS;
}

// Store into the four entries starting at first.
static void StoreBucket(TTEntry* first, uint64_t key, uint8_t depth, uint8_t ply, uint8_t bound,
                        int16_t score, Move move) {
    // 1. An interrupted search must not leave its guesses behind.
    if (StopSearch.load(std::memory_order_relaxed) || SearchAborted.load(std::memory_order_relaxed)) return;

    // 2. Choose the slot.
    uint64_t words[4];
    for (int i = 0; i < 4; i++) words[i] = first[i].data.load(std::memory_order_relaxed);
    int slot = -1;
    for (int i = 0; i < 4 && slot < 0; i++) {
        uint64_t c = first[i].check.load(std::memory_order_relaxed);
        if (c == 0) {
            slot = i;
        } else if ((c ^ words[i]) == key) {
            slot = i;
            if (move == 0) move = TTMove(words[i]);
        }
    }
    if (slot < 0) {
        int oldest = -1;
        for (int i = 0; i < 4; i++) {
            int age = TTAge(words[i]);
            if (age != searchAge && (oldest < 0 || age < TTAge(words[oldest]))) oldest = i;
        }
        slot = oldest;
    }
    if (slot < 0) {
        slot = 0;
        for (int i = 1; i < 4; i++)
            if (TTDepth(words[i]) < TTDepth(words[slot])) slot = i;
    }

    // 3. Mate distances count from this node.
    int s = score;
    if (s > MATE_BOUND)
        s += ply;
    else if (s < -MATE_BOUND)
        s -= ply;

    // 4. Data first, then the check that validates it.
    const uint64_t d = TTWord(move, int16_t(s), searchAge, bound, depth);
    first[slot].data.store(d, std::memory_order_relaxed);
    first[slot].check.store(key ^ d, std::memory_order_relaxed);
}

int16_t ProbeTT(const Position& p, uint64_t* data, uint8_t depth, uint8_t ply, int16_t alpha, int16_t beta) {
    if (!tt) return TT_MISS;
    return ProbeBucket(tt + (p.key & (ttCount - 1)), p.key, data, depth, ply, alpha, beta);
}

void StoreTT(const Position& p, uint8_t depth, uint8_t ply, uint8_t bound, int16_t score, Move move) {
    if (!tt) return;
    StoreBucket(tt + (p.key & (ttCount - 1)), p.key, depth, ply, bound, score, move);
}

int16_t ProbeTTAt(uint64_t index, const Position& p, uint64_t* data, uint8_t depth, uint8_t ply,
                  int16_t alpha, int16_t beta) {
    if (!tt || index >= ttCount) return TT_MISS;
    return ProbeBucket(tt + index, p.key, data, depth, ply, alpha, beta);
}

void StoreTTAt(uint64_t index, const Position& p, uint8_t depth, uint8_t ply, uint8_t bound, int16_t score,
               Move move) {
    if (!tt || index >= ttCount) return;
    StoreBucket(tt + index, p.key, depth, ply, bound, score, move);
}

static const char* const DUMP_PATH = "DumpHash/dump.csv";

void DumpTT(uint64_t count, uint32_t blackToMove) {
    // 1. A link planted at the name is not written through, nor anything but a
    // regular file. The message has no line end: the console's prompt that
    // follows starts with one.
    FILE* f = OpenRegularFileForWriting(DUMP_PATH);
    if (!f) {
        Out("File non trovato");
        return;
    }
    // 2. The rows, until one cannot be written (a full disk, a file size limit).
    if (count > ttCount) count = ttCount;
    bool ok = fputs("Key;Score;Depth;Age;Best;Flags;\n", f) >= 0;
    uint64_t written = 0;
    for (uint64_t i = 0; ok && i < count; i++) {
        uint64_t d = tt[i].data.load(std::memory_order_relaxed);
        uint64_t c = tt[i].check.load(std::memory_order_relaxed);
        char text[6];
        MoveToText(text, TTMove(d), blackToMove);
        ok = fprintf(f, "%" PRIu64 ";%i;%i;%i;%s;%i;\n", c ^ d, int(TTScore(d)), TTDepth(d), TTAge(d), text,
                     TTBound(d)) > 0;
        if (ok) written++;
    }
    int error = ok ? 0 : errno;
    // 3. The close writes the last buffer: its failure is a failed write too.
    if (fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    // 4. The total only for a dump that is all there.
    if (!ok) {
        Out("Error (dump not written): %s: %s\n", DUMP_PATH, strerror(error));
        return;
    }
    Out("Tot: %i\n", int(written));
}
