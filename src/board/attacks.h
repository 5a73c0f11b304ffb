// Attack tables: magic lookups for sliders, plain tables for the rest.
#pragma once
#include <cassert>
#include <cstdint>

#include "board/squares.h"

// PEXT indexes the slider tables where the build's target has BMI2 and the
// build asked for it (CORV_PEXT): on AMD processors before Zen 3 PEXT is
// microcoded and far slower than the magic multiply, so only a build whose
// target is known to have a fast PEXT turns it on.
#if defined(CORV_PEXT) && defined(__BMI2__)
#include <immintrin.h>
#define CORV_PEXT_LOOKUPS 1
#else
#define CORV_PEXT_LOOKUPS 0
#endif

struct Magic {
    uint64_t mask;
    uint64_t magic;
    uint32_t shift;
    const uint64_t* attacks;
};

extern Magic bishopMagics[64];
extern Magic rookMagics[64];

// The same lines indexed by PEXT of the occupancy: entry i of a square's
// sub-table holds the attacks of the i-th subset of its mask in PEXT order.
struct PextSlider {
    uint64_t mask;
    const uint64_t* attacks;
};
extern PextSlider bishopPext[64];
extern PextSlider rookPext[64];
extern uint64_t kingAttacks[64];
extern uint64_t knightAttacks[64];
extern uint64_t pawnAttacksUp[64];
extern uint64_t pawnAttacksDown[64];
// PawnAttacksUpSet of each square alone, on every rank (the squares an
// opponent's pawn attacks it from).
extern uint64_t upDiagonals[64];
extern uint64_t between[64][64];
extern uint64_t epCapturers[8];

// Bishop attacks from sq with the given occupancy, by the magic multiply.
inline uint64_t MagicBishopAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    const Magic& m = bishopMagics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

// Rook attacks from sq with the given occupancy, by the magic multiply.
inline uint64_t MagicRookAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    const Magic& m = rookMagics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

#if CORV_PEXT_LOOKUPS
// The same by PEXT (only in builds with CORV_PEXT_LOOKUPS).
inline uint64_t PextBishopAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    return bishopPext[sq].attacks[_pext_u64(occ, bishopPext[sq].mask)];
}
inline uint64_t PextRookAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    return rookPext[sq].attacks[_pext_u64(occ, rookPext[sq].mask)];
}
#endif

// Bishop attacks from sq with the given occupancy: the build's lookup.
inline uint64_t BishopAttacks(int sq, uint64_t occ) {
#if CORV_PEXT_LOOKUPS
    return PextBishopAttacks(sq, occ);
#else
    return MagicBishopAttacks(sq, occ);
#endif
}

// Rook attacks from sq with the given occupancy: the build's lookup.
inline uint64_t RookAttacks(int sq, uint64_t occ) {
#if CORV_PEXT_LOOKUPS
    return PextRookAttacks(sq, occ);
#else
    return MagicRookAttacks(sq, occ);
#endif
}

inline uint64_t QueenAttacks(int sq, uint64_t occ) { return BishopAttacks(sq, occ) | RookAttacks(sq, occ); }

// Whose men an attack test asks about. The side to move's pawns advance up
// the stored board and the opponent's down, so which squares a pawn attacks
// a square from depends on whose pawn it is.
enum class Side { OWN, OPPONENT };

// The squares from which a pawn of the side attacks sq. The opponent's come
// from upDiagonals: its pawns on rank 2 attack the mover's back rank, where
// pawnAttacksUp is empty.
inline uint64_t PawnAttackersFrom(Side side, int sq) {
    assert(sq >= 0 && sq < 64);
    return side == Side::OWN ? pawnAttacksDown[sq] : upDiagonals[sq];
}

// Squares one rank up and one file aside of every square of b.
inline uint64_t PawnAttacksUpSet(uint64_t b) { return ((b << 7) & NOT_FILE_H) | ((b << 9) & NOT_FILE_A); }

// Attack sets by walking the rays square by square (slow; for checking the tables).
uint64_t SlowBishopAttacks(int sq, uint64_t occ);
uint64_t SlowRookAttacks(int sq, uint64_t occ);

// Fills every table above (called by InitBoard).
void InitAttacks();
