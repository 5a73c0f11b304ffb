// Static evaluation and its term-by-term breakdown.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "eval/pawntable.h"

// Score of p for the side to move.
HOT_CALL int16_t Evaluate(const Position& p, EvalCache& cache);

// Breakdown slots, one per printed term, grouped by the man that scores it
// (pawns and the pawn terms, knights, bishops, rooks, queens, the king); the
// pass adds to them in its own order. Every term of a pass lands in exactly
// one slot; the two unused slots stay 0.
// S_ATTACK_COUNT counts the own men that add to the king attack weight and
// S_ATTACK_WEIGHT is that weight (before it is held at the king-safety table's
// last entry); neither is a term.
enum : int {
    S_PAWN_MATERIAL = 0,
    S_PAWN_PST = 1,
    S_ISOLATED = 2,
    S_PASSED = 3,
    S_DOUBLED = 4,
    S_BACKWARD = 5,
    S_DISPERSION = 6,
    S_DISTORTION = 7,
    S_PAWN_ENDING = 8,
    S_KING_SUPPORT = 9,
    S_KING_TROPISM = 10,
    S_KING_SHIELD = 11,
    S_KNIGHT_MATERIAL = 12,
    S_KNIGHT_PST = 13,
    S_KNIGHT_TRAPPED = 14,
    S_KNIGHT_ADJUST = 15,
    S_KNIGHT_OUTPOST = 16,
    S_KNIGHT_MOBILITY = 17,
    S_BISHOP_MATERIAL = 18,
    S_BISHOP_PST = 19,
    S_BISHOP_TRAPPED = 20,
    S_BISHOP_UNUSED = 21,
    S_BISHOP_OUTPOST = 22,
    S_BISHOP_MOBILITY = 23,
    S_OPEN_DIAGONALS = 24,
    S_COLOR_WEAKNESS = 25,
    S_BISHOP_PAIR = 26,
    S_ROOK_MATERIAL = 27,
    S_ROOK_PST = 28,
    S_ROOK_TRAPPED = 29,
    S_ROOK_ADJUST = 30,
    S_ROOK_OUTPOST = 31,
    S_ROOK_MOBILITY = 32,
    S_OPEN_FILE = 33,
    S_SEMIOPEN_FILE = 34,
    S_SEVENTH_RANK = 35,
    S_TARRASCH = 36,
    S_QUEEN_MATERIAL = 37,
    S_QUEEN_PST = 38,
    S_QUEEN_UNUSED = 39,
    S_QUEEN_MOBILITY = 40,
    S_KING_PST = 41,
    S_ATTACK_COUNT = 42,
    S_ATTACK_WEIGHT = 43,
    S_KING_SAFETY = 44,
    EVAL_SLOTS = 45,
};

// Per-term values of the last EvaluateWithBreakdown: [0] side to move, [1] opponent.
struct EvalBreakdown {
    int16_t slot[2][EVAL_SLOTS];
};
extern EvalBreakdown evalBreakdown;

// Evaluate that also fills evalBreakdown (the same code, compiled with recording on).
int16_t EvaluateWithBreakdown(const Position& p, EvalCache& cache);

// Prints the two breakdown tables.
void PrintEvalBreakdown();
