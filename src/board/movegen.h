// Pseudo-legal move generators; each appends at out and returns the new end.
// The order of each list is part of the contract: the search takes the lists
// in it, so it fixes the node counts. Below, "by piece" means the pieces of a
// type from the lowest square up, each with its targets from the lowest up.
#pragma once
#include "board/move.h"
#include "board/position.h"

// King, then queens, rooks, bishops and knights by piece; pawn single pushes,
// then double pushes, by target; long castling, then short castling.
HOT_CALL MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out);

// With their ordering keys: king, queens, rooks, bishops, knights and pawns
// (off rank 7) by piece; capture-promotions by pawn and target; push
// promotions by pawn (each promotion to queen, rook, bishop, knight); then
// en passant.
HOT_CALL MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out);

// GenerateCaptures' list, then GenerateQuiets'.
HOT_CALL MoveEntry* GenerateAll(const Position& p, MoveEntry* out);

// Direct checks (queens, rooks, bishops, knights by piece; pawn single, then
// double pushes; long, then short castling), then discovered checks (king,
// rooks, bishops, knights by piece; pawn single, then double pushes).
HOT_CALL MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out);

// King steps, then king captures; against a single checker then queens, rooks,
// bishops and knights by piece (each piece its blocks, then its capture of the
// checker), pawn single and double pushes onto the line, en passant, pawn
// captures of the checker, promotions onto the line, capture-promotions of it.
HOT_CALL MoveEntry* GenerateEvasions(const Position& p, uint64_t checkers, MoveEntry* out);

// True when m is a move some generator produces for p (the check for table moves).
HOT_CALL bool MoveIsPseudoLegal(const Position& p, Move m);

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
