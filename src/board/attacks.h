// Attack tables: magic lookups for sliders, plain tables for the rest.
#pragma once
#include <cassert>
#include <cstdint>

#include "board/squares.h"

struct Magic {
    uint64_t mask;
    uint64_t magic;
    uint32_t shift;
    const uint64_t* attacks;
};

extern Magic bishopMagics[64];
extern Magic rookMagics[64];
extern uint64_t kingAttacks[64];
extern uint64_t knightAttacks[64];
extern uint64_t pawnAttacksUp[64];
extern uint64_t pawnAttacksDown[64];
extern uint64_t between[64][64];
extern uint64_t epCapturers[8];

// Bishop attacks from sq with the given occupancy.
inline uint64_t BishopAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    const Magic& m = bishopMagics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

// Rook attacks from sq with the given occupancy.
inline uint64_t RookAttacks(int sq, uint64_t occ) {
    assert(sq >= 0 && sq < 64);
    const Magic& m = rookMagics[sq];
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
}

inline uint64_t QueenAttacks(int sq, uint64_t occ) { return BishopAttacks(sq, occ) | RookAttacks(sq, occ); }

// Squares one rank up and one file aside of every square of b.
inline uint64_t PawnAttacksUpSet(uint64_t b) { return ((b << 7) & NOT_FILE_H) | ((b << 9) & NOT_FILE_A); }

// Attack sets by walking the rays square by square (slow; for checking the tables).
uint64_t SlowBishopAttacks(int sq, uint64_t occ);
uint64_t SlowRookAttacks(int sq, uint64_t occ);

// Fills every table above (called by InitBoard).
void InitAttacks();
