#include "board/attacks.h"

#include <gtest/gtest.h>

#include "board/position.h"

static uint64_t Squares(std::initializer_list<int> squares) {
    uint64_t b = 0;
    for (int s : squares) b |= Bit(s);
    return b;
}

// Every square and every occupancy subset of its mask against the ray walk,
// also with pieces outside the mask, which must not change the result: the
// magic lookup, the build's lookup (PEXT where the build uses it) and, in a
// PEXT build, the PEXT lookup with an outside pattern of its own.
TEST(Attacks, LookupsMatchRayWalkForEverySubset) {
    for (int sq = 0; sq < 64; sq++) {
        for (int type = 0; type < 2; type++) {
            const Magic& m = type ? rookMagics[sq] : bishopMagics[sq];
            uint64_t outside = ~m.mask & ~Bit(sq);
            EXPECT_EQ(m.shift, uint32_t(64 - PopCount(m.mask)));
            uint64_t sub = 0;
            do {
                uint64_t occ = sub | (outside & 0x8142241818244281ULL);
                uint64_t slow = type ? SlowRookAttacks(sq, sub) : SlowBishopAttacks(sq, sub);
                uint64_t magic = type ? MagicRookAttacks(sq, occ) : MagicBishopAttacks(sq, occ);
                uint64_t build = type ? RookAttacks(sq, occ) : BishopAttacks(sq, occ);
                ASSERT_EQ(magic, slow) << "magic, square " << sq << " type " << type << " occ " << sub;
                ASSERT_EQ(build, slow) << "build, square " << sq << " type " << type << " occ " << sub;
#if CORV_PEXT_LOOKUPS
                uint64_t occ2 = sub | (outside & 0x7EBDDBE7E7DBBD7EULL);
                uint64_t pext = type ? PextRookAttacks(sq, occ2) : PextBishopAttacks(sq, occ2);
                ASSERT_EQ(pext, slow) << "pext, square " << sq << " type " << type << " occ " << sub;
#endif
                sub = (sub - m.mask) & m.mask;
            } while (sub);
        }
    }
#if CORV_PEXT_LOOKUPS
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(bishopPext[sq].mask, bishopMagics[sq].mask);
        EXPECT_EQ(rookPext[sq].mask, rookMagics[sq].mask);
    }
#endif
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
    EXPECT_EQ(RookAttacks(A1, 0), 0x01010101010101FEULL);
    EXPECT_EQ(RookAttacks(A1, Bit(A4)), Squares({A2, A3, A4, B1, C1, D1, E1, F1, G1, H1}));
    // Bishop d4 with f6 and b2 occupied.
    EXPECT_EQ(BishopAttacks(D4, Bit(F6) | Bit(B2)), Squares({C5, B6, A7, E5, F6, C3, B2, E3, F2, G1}));
    EXPECT_EQ(QueenAttacks(D4, 0), BishopAttacks(D4, 0) | RookAttacks(D4, 0));
}

TEST(Attacks, PlainTables) {
    EXPECT_EQ(between[A1][H8], 0x0040201008040200ULL);
    EXPECT_EQ(between[A1][B3], 0u);  // no common line
    EXPECT_EQ(between[E1][G1], Bit(F1));
    EXPECT_EQ(between[E1][F1], 0u);
    EXPECT_EQ(between[H1][H1], 0u);
    EXPECT_EQ(between[E8][E1], 0x0010101010101000ULL);
    EXPECT_EQ(pawnAttacksUp[A1], 0u);
    EXPECT_EQ(pawnAttacksDown[A2], 0u);
    EXPECT_EQ(pawnAttacksUp[A2], Bit(B3));
    EXPECT_EQ(pawnAttacksUp[E4], Bit(D5) | Bit(F5));
    EXPECT_EQ(pawnAttacksUp[E8], 0u);
    EXPECT_EQ(pawnAttacksDown[E3], Bit(D2) | Bit(F2));
    EXPECT_EQ(epCapturers[0], Bit(B5));
    EXPECT_EQ(epCapturers[7], Bit(G5));
    EXPECT_EQ(epCapturers[4], Bit(D5) | Bit(F5));
    EXPECT_EQ(kingAttacks[A1], Squares({B1, A2, B2}));
    EXPECT_EQ(PopCount(kingAttacks[D4]), 8);
    EXPECT_EQ(knightAttacks[A1], Squares({C2, B3}));
    EXPECT_EQ(knightAttacks[H8], Squares({G6, F7}));
    EXPECT_EQ(PawnAttacksUpSet(Bit(A1) | Bit(H2)), Bit(B2) | Bit(G3));
    // The attack test's table is PawnAttacksUpSet on every square, back ranks included.
    for (int sq = 0; sq < 64; sq++) EXPECT_EQ(upDiagonals[sq], PawnAttacksUpSet(Bit(sq))) << sq;
}

// Each side's pawns attack a square from their own side of it: the own pawns
// from below, the opponent's as its own pawns, seen from its side of the
// board. Compared on the ranks where pawns stand.
TEST(Attacks, PawnAttackersOfEachSide) {
    EXPECT_EQ(PawnAttackersFrom(Side::OWN, C8), Bit(B7) | Bit(D7));
    EXPECT_EQ(PawnAttackersFrom(Side::OPPONENT, C8), 0u);
    EXPECT_EQ(PawnAttackersFrom(Side::OPPONENT, C1), Bit(B2) | Bit(D2));
    const uint64_t pawnRanks = ~(RANK_1 | RANK_8);
    for (int sq = 0; sq < 64; sq++) {
        uint64_t own = 0, opponent = 0;
        for (int from = A2; from < A8; from++) {
            if (pawnAttacksUp[from] & Bit(sq)) own |= Bit(from);
            if (pawnAttacksUp[TurnSquare(from)] & Bit(TurnSquare(sq))) opponent |= Bit(from);
        }
        EXPECT_EQ(PawnAttackersFrom(Side::OWN, sq) & pawnRanks, own) << sq;
        EXPECT_EQ(PawnAttackersFrom(Side::OPPONENT, sq) & pawnRanks, opponent) << sq;
    }
}
