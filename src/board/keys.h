// Zobrist keys of positions.
#pragma once
#include <cstdint>

#include "board/position.h"

extern uint64_t keyPiece[15][64];  // row 8 * colour + piece code; owner's own orientation; EMPTY rows 0
extern uint64_t keyCastle[52];     // by the stored castle byte
extern uint64_t keyEnPassant[9];   // entry 8 is 0
extern uint64_t keySide[2];        // entry 1 is 0

// Fills the four tables (called by InitBoard).
void InitKeys();

// The key of p computed from scratch.
uint64_t FullKey(const Position& p);

// The pawn key of the side to move of p from scratch: both sides' pawns, as
// the full key has them, and the side's colour.
uint64_t PawnKey(const Position& p);
