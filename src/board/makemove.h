// Copy-make, the check test, legality and the legal-move list.
#pragma once
#include "board/attacks.h"
#include "board/move.h"
#include "board/position.h"

// Writes the successor of *p after m into p + 1 and returns p + 1.
Position* MakeMove(Position* p, Move m);

// Writes p turned to the opponent without a move into p + 1 (the null move).
Position* MakeNullMove(Position* p);

// Opponent pieces of the set `by` attacking sq when the board holds occ (their
// pawns attack downwards); the piece types are read from p's planes.
inline uint64_t AttackersOf(const Position& p, int sq, uint64_t occ, uint64_t by) {
    return (PawnAttacksUpSet(Bit(sq)) & Pawns(p) & by) | (knightAttacks[sq] & Knights(p) & by) |
           (kingAttacks[sq] & Kings(p) & by) | (RookAttacks(sq, occ) & RookLiners(p) & by) |
           (BishopAttacks(sq, occ) & BishopLiners(p) & by);
}

// Opponent pieces attacking the side to move's king.
inline uint64_t Checkers(const Position& p) {
    return AttackersOf(p, Lsb(Kings(p) & p.stm), Occupancy(p), Opponent(p));
}

// Opponent pieces that would attack the mover's king after the pseudo-legal m.
uint64_t KingAttackersAfter(const Position& p, Move m);

// True when the pseudo-legal m would leave the mover's king attacked.
inline bool MoveIsIllegal(const Position& p, Move m) { return KingAttackersAfter(p, m) != 0; }

// Appends the legal moves of p (move field only), in GenerateAll's order.
MoveEntry* GenerateLegal(const Position& p, MoveEntry* out);

// True when m is one of the legal moves of p (0 never is).
bool IsLegalMove(const Position& p, Move m);

// Plays m on the game when it is a legal move of st.current; 1 on success.
// Refuses (0) when the game has no room for it (GameHasRoom).
int MakeUserMove(PositionStack& st, Move m);
