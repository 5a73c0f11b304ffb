// Perft: the count of the legal move tree, and its list by root move.
#pragma once
#include <cstdint>

#include "board/position.h"

// Counts the legal move tree of st.current to depth; a stalemate counts 1, a mate 0.
uint64_t Perft(PositionStack& st, uint32_t depth);

// Prints each legal move of st.current in the order Perft tries them with the
// count of its subtree ("e2e4: 20"), then an empty line and "Nodes searched: N"
// with N the count Perft gives for the depth.
void PerftDivide(PositionStack& st, uint32_t depth);
