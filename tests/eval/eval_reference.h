// The reference evaluation, the oracle of the equivalence test: each term as
// plainly as its rule reads. It changes with the evaluation's behaviour, never
// for speed, and never copies the engine's code.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "eval/eval.h"

// The score of p for the side to move; slots gets every term of both passes.
int16_t ReferenceEvaluate(const Position& p, int16_t slots[2][EVAL_SLOTS]);
