// Pseudo-legal move generators; each appends at out and returns the new end.
#pragma once
#include "board/move.h"
#include "board/position.h"

MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out);
MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out);
MoveEntry* GenerateAll(const Position& p, MoveEntry* out);
MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out);
MoveEntry* GenerateEvasions(const Position& p, uint64_t checkers, MoveEntry* out);

// True when m is a move some generator produces for p (the check for table moves).
bool MoveIsPseudoLegal(const Position& p, Move m);

// Takes the entry with the highest signed info (the last on a tie) out of
// [first, end) and returns its move; the list's last entry fills its place.
inline Move PickBestCapture(MoveEntry* first, MoveEntry*& end) {
    MoveEntry* best = end - 1;
    for (MoveEntry* e = end - 2; e >= first; e--)
        if (int16_t(e->info) > int16_t(best->info)) best = e;
    Move m = best->move;
    *best = *--end;
    return m;
}

// The number of legal moves of p, counted without listing them; always the
// length of GenerateLegal's list (perft counts its last ply with it).
int CountLegal(const Position& p);
