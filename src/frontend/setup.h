// The tables a command loop sets up when it is entered.
#pragma once
#include <cstdint>

// Allocates the transposition table, the pawn tables of the main context and
// of each helper, and registers the tablebases, all as the settings say. The
// tables leave room for what the engine allocates after them, so that a
// process under a memory limit gets smaller tables instead of threads that
// cannot start.
void SetUpTables();

// Memory the engine still takes after its transposition table with the given
// number of helpers: the pawn tables, then what SpareAfterPawnTables counts.
uint64_t SpareAfterTable(int helpers);

// Memory the engine still takes after its pawn tables: what the search counts
// (the helpers' and the timers' stacks, room for the C library) and the
// pondering monitors' stacks.
uint64_t SpareAfterPawnTables(int helpers);
