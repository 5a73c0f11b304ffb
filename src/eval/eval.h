// Static evaluation and its term-by-term breakdown.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "search/tt.h"

// Score of p for the side to move; p is the same afterwards.
int16_t Evaluate(Position& p, PawnTable& pawns);

// Per-term values of the last EvaluateWithBreakdown: [0] side to move, [1] opponent.
// Every term of a pass lands in exactly one slot; slots 21 and 39 stay 0. Slot 42
// counts the own men that add to the king attack weight, slot 43 is that weight
// (before it is held at the king-safety table's last entry); neither is a term.
struct EvalBreakdown {
    int16_t slot[2][45];
};
extern EvalBreakdown evalBreakdown;

// Evaluate that also fills evalBreakdown (the same code, compiled with recording on).
int16_t EvaluateWithBreakdown(Position& p, PawnTable& pawns);

// Prints the two breakdown tables.
void PrintEvalBreakdown();
