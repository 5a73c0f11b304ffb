// The evaluation in its first, plain form: the oracle of the equivalence test.
#pragma once
#include <cstdint>

#include "board/position.h"
#include "eval/eval.h"

// The score of p for the side to move; slots gets every term of both passes.
int16_t ReferenceEvaluate(const Position& p, int16_t slots[2][EVAL_SLOTS]);
