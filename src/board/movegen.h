// Pseudo-legal move generators; each appends at out and returns the new end.
#pragma once
#include "board/move.h"
#include "board/position.h"

MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out);
MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out);
MoveEntry* GenerateAll(const Position& p, MoveEntry* out);
MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out);
MoveEntry* GenerateEvasions(const Position& p, uint64_t checkers, MoveEntry* out);
