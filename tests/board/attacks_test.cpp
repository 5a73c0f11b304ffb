#include "board/attacks.h"

#include <gtest/gtest.h>

#include "board/position.h"

static uint64_t Squares(std::initializer_list<int> squares) {
    uint64_t b = 0;
    for (int s : squares) b |= Bit(s);
    return b;
}

// Every square and every occupancy subset of its mask against the ray walk,
// also with pieces outside the mask, which must not change the result.
TEST(Attacks, MagicLookupsMatchRayWalkForEverySubset) {
    for (int sq = 0; sq < 64; sq++) {
        for (int type = 0; type < 2; type++) {
            const Magic& m = type ? rookMagics[sq] : bishopMagics[sq];
            uint64_t outside = ~m.mask & ~Bit(sq);
            EXPECT_EQ(m.shift, uint32_t(64 - PopCount(m.mask)));
            uint64_t sub = 0;
            do {
                uint64_t occ = sub | (outside & 0x8142241818244281ULL);
                uint64_t fast = type ? RookAttacks(sq, occ) : BishopAttacks(sq, occ);
                uint64_t slow = type ? SlowRookAttacks(sq, sub) : SlowBishopAttacks(sq, sub);
                ASSERT_EQ(fast, slow) << "square " << sq << " type " << type << " occ " << sub;
                sub = (sub - m.mask) & m.mask;
            } while (sub);
        }
    }
}

TEST(Attacks, MasksAndSubTablesAreLaidOutInOrder) {
    EXPECT_EQ(bishopMagics[0].mask, 0x0040201008040200ULL);
    EXPECT_EQ(rookMagics[0].mask, 0x000101010101017EULL);
    size_t bishopEntries = 0, rookEntries = 0;
    for (int sq = 0; sq < 64; sq++) {
        bishopEntries += size_t(1) << (64 - bishopMagics[sq].shift);
        rookEntries += size_t(1) << (64 - rookMagics[sq].shift);
        if (sq < 63) {
            EXPECT_EQ(bishopMagics[sq + 1].attacks - bishopMagics[sq].attacks,
                      1 << (64 - bishopMagics[sq].shift));
            EXPECT_EQ(rookMagics[sq + 1].attacks - rookMagics[sq].attacks, 1 << (64 - rookMagics[sq].shift));
        }
    }
    EXPECT_EQ(bishopEntries, 5248u);
    EXPECT_EQ(rookEntries, 102400u);
    EXPECT_EQ(rookMagics[0].attacks, bishopMagics[63].attacks + (1 << (64 - bishopMagics[63].shift)));
}

TEST(Attacks, SliderExamples) {
    // Rook a1: the a-file and the first rank; a piece on a4 stops the file there.
    EXPECT_EQ(RookAttacks(0, 0), 0x01010101010101FEULL);
    EXPECT_EQ(RookAttacks(0, Bit(24)), Squares({8, 16, 24, 1, 2, 3, 4, 5, 6, 7}));
    // Bishop d4 with f6 and b2 occupied.
    EXPECT_EQ(BishopAttacks(27, Bit(45) | Bit(9)), Squares({34, 41, 48, 36, 45, 18, 9, 20, 13, 6}));
    EXPECT_EQ(QueenAttacks(27, 0), BishopAttacks(27, 0) | RookAttacks(27, 0));
}

TEST(Attacks, PlainTables) {
    EXPECT_EQ(between[0][63], 0x0040201008040200ULL);
    EXPECT_EQ(between[0][17], 0u);  // a1, b3: no common line
    EXPECT_EQ(between[4][6], Bit(5));
    EXPECT_EQ(between[4][5], 0u);
    EXPECT_EQ(between[7][7], 0u);
    EXPECT_EQ(between[60][4], 0x0010101010101000ULL);
    EXPECT_EQ(pawnAttacksUp[0], 0u);
    EXPECT_EQ(pawnAttacksDown[8], 0u);
    EXPECT_EQ(pawnAttacksUp[8], Bit(17));
    EXPECT_EQ(pawnAttacksUp[28], Bit(35) | Bit(37));
    EXPECT_EQ(pawnAttacksUp[60], 0u);
    EXPECT_EQ(pawnAttacksDown[20], Bit(11) | Bit(13));
    EXPECT_EQ(epCapturers[0], Bit(33));
    EXPECT_EQ(epCapturers[7], Bit(38));
    EXPECT_EQ(epCapturers[4], Bit(35) | Bit(37));
    EXPECT_EQ(kingAttacks[0], Squares({1, 8, 9}));
    EXPECT_EQ(PopCount(kingAttacks[27]), 8);
    EXPECT_EQ(knightAttacks[0], Squares({10, 17}));
    EXPECT_EQ(knightAttacks[63], Squares({46, 53}));
    EXPECT_EQ(PawnAttacksUpSet(Bit(0) | Bit(15)), Bit(9) | Bit(22));
}
