// The constant tables of position indexing, built at compile time.
#pragma once
#include <cstdint>

#include "tablebases/tbinternal.h"

struct IndexTables {
    int8_t offDiagonal[64];
    uint8_t flipDiagonal[64];
    uint8_t triangleIndex[64];
    uint8_t diagIndex[64];
    uint8_t lowerIndex[64];
    uint8_t pawnFileIndex[64];
    uint8_t pawnTwist[64];
    uint8_t fileToFile[8];
    int16_t kingPairIndex[10][64];
    int32_t binomialTable[5][64];
    int32_t pawnIndexBase[5][24];
    int32_t pawnFactor[5][4];
    int kingPairCount;
};

constexpr int tbMin(int a, int b) { return a < b ? a : b; }

// Fills every table by its rule.
constexpr IndexTables buildIndexTables() {
    IndexTables t{};
    // Triangle a1-d1-d4 in the order of its indices: b1 c1 d1 c2 d2 d3, then the diagonal a1 b2 c3 d4.
    constexpr int triangleSquare[10] = {1, 2, 3, 10, 11, 19, 0, 9, 18, 27};
    for (int sq = 0; sq < 64; sq++) {
        int file = sq & 7, rank = sq >> 3;
        t.offDiagonal[sq] = int8_t(rank > file ? 1 : rank < file ? -1 : 0);
        t.flipDiagonal[sq] = uint8_t(file * 8 + rank);
        int f = tbMin(file, 7 - file), r = tbMin(rank, 7 - rank);
        if (r > f) {
            int x = r;
            r = f;
            f = x;
        }
        for (int i = 0; i < 10; i++)
            if (triangleSquare[i] == r * 8 + f) t.triangleIndex[sq] = uint8_t(i);
        t.diagIndex[sq] = uint8_t(file == rank ? rank : file + rank == 7 ? 8 + rank : 0);
        if (rank >= 1 && rank <= 6) {
            int ff = tbMin(file, 7 - file);
            t.pawnFileIndex[sq] = uint8_t(6 * ff + rank - 1);
            t.pawnTwist[sq] = uint8_t(47 - 2 * (rank - 1) - 12 * ff - (file >= 4 ? 1 : 0));
        }
    }
    // lowerIndex: squares with rank > file counted file by file, upwards within a file.
    int n = 0;
    for (int file = 0; file < 8; file++)
        for (int rank = file + 1; rank < 8; rank++) {
            t.lowerIndex[rank * 8 + file] = uint8_t(n);
            t.lowerIndex[file * 8 + rank] = uint8_t(n);
            n++;
        }
    for (int i = 0; i < 8; i++) t.lowerIndex[i * 9] = uint8_t(28 + i);
    for (int f = 0; f < 8; f++) t.fileToFile[f] = uint8_t(tbMin(f, 7 - f));

    // kingPairIndex: every non-touching second square; with the first on the diagonal only the
    // half rank < file, then (second pass) the diagonal itself.
    for (int i = 0; i < 10; i++)
        for (int s = 0; s < 64; s++) t.kingPairIndex[i][s] = -1;
    auto touches = [](int a, int b) {
        int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
        return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
    };
    int count = 0;
    for (int i = 0; i < 10; i++) {
        int s1 = triangleSquare[i];
        for (int s2 = 0; s2 < 64; s2++) {
            if (touches(s1, s2)) continue;
            if (t.offDiagonal[s1] == 0 && t.offDiagonal[s2] >= 0) continue;
            t.kingPairIndex[i][s2] = int16_t(count++);
        }
    }
    for (int i = 6; i < 10; i++) {
        int s1 = triangleSquare[i];
        for (int s2 = 0; s2 < 64; s2++)
            if (t.offDiagonal[s2] == 0 && !touches(s1, s2)) t.kingPairIndex[i][s2] = int16_t(count++);
    }
    t.kingPairCount = count;

    for (int k = 0; k < 5; k++)
        for (int m = 0; m < 64; m++) t.binomialTable[k][m] = binomial(m, k + 1);

    for (int lead = 0; lead < 5; lead++) {
        int j = 0;
        for (int f = 0; f < 4; f++) {
            int32_t s = 0;
            for (int r = 0; r < 6; r++, j++) {
                t.pawnIndexBase[lead][j] = s;
                int sq = (r + 1) * 8 + f;
                s += lead == 0 ? 1 : binomial(t.pawnTwist[sq], lead);
            }
            t.pawnFactor[lead][f] = s;
        }
    }
    return t;
}

inline constexpr IndexTables tbIndex = buildIndexTables();

static_assert(tbIndex.kingPairCount == 462);
static_assert(tbIndex.pawnIndexBase[1][1] == 47);
static_assert(tbIndex.pawnFactor[1][0] == 252 && tbIndex.pawnFactor[1][3] == 36);
