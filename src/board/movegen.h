// Pseudo-legal move generators; each appends at out and returns the new end.
#pragma once
#include "board/move.h"
#include "board/position.h"

MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out);
MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out);
MoveEntry* GenerateAll(const Position& p, MoveEntry* out);
MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out);
MoveEntry* GenerateEvasions(const Position& p, uint64_t checkers, MoveEntry* out);

// The number of legal moves of p, counted without listing them; always the
// length of GenerateLegal's list (perft counts its last ply with it).
int CountLegal(const Position& p);
