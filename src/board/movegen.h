// Pseudo-legal move generators; each appends at out and returns the new end.
// The order of each list is part of the contract: the search takes the lists
// in it, so it fixes the node counts. Below, "by piece" means the pieces of a
// type from the lowest square up, each with its targets from the lowest up.
#pragma once
#include "board/move.h"
#include "board/position.h"

// King, then queens, rooks, bishops and knights by piece; pawn single pushes,
// then double pushes, by target; long castling, then short castling.
MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out);

// With their ordering keys: king, queens, rooks, bishops, knights and pawns
// (off rank 7) by piece; capture-promotions by pawn and target; push
// promotions by pawn (each promotion to queen, rook, bishop, knight); then
// en passant.
MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out);

// GenerateCaptures' list, then GenerateQuiets'.
MoveEntry* GenerateAll(const Position& p, MoveEntry* out);

// Direct checks (queens, rooks, bishops, knights by piece; pawn single, then
// double pushes; long, then short castling), then discovered checks (king,
// rooks, bishops, knights by piece; pawn single, then double pushes).
MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out);

// King steps, then king captures; against a single checker then queens, rooks,
// bishops and knights by piece (each piece its blocks, then its capture of the
// checker), pawn single and double pushes onto the line, en passant, pawn
// captures of the checker, promotions onto the line, capture-promotions of it.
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

// The same for a p whose side to move is known not to be in check.
int CountLegalOutOfCheck(const Position& p);

// For each plain or capturing move kind of p's side (by code), the squares
// from which its man would attack the opponent's king, and the own men that
// may uncover a line onto it: enough to know that most moves give no check.
struct CheckSquares {
    uint64_t byKind[16];
    uint64_t discoverers;
    uint64_t pinRays;
    bool noPins;
    // The opponent king's castling destinations (long, short): whether own men
    // attack them, and the squares a move must leave or reach to change that.
    bool castleAttacked[2];
    uint64_t castleLines[2];
};
void TakeCheckSquares(const Position& p, CheckSquares* cs);

// False only when m, pseudo-legal in p, cannot give check. Promotions,
// castling and en passant always may.
inline bool MayGiveCheck(const CheckSquares& cs, Move m) {
    const int kind = MoveKind(m);
    return kind >= 16 || (cs.byKind[kind] & Bit(MoveTo(m))) || (cs.discoverers & Bit(MoveFrom(m)));
}

// True when the successor after m (a move MayGiveCheck says gives no check)
// has no pinned man: p's opponent has none, and m neither leaves nor reaches
// a square of the lines from its king up to p's first man.
inline bool LeavesNoPin(const CheckSquares& cs, Move m) {
    return cs.noPins && !(cs.pinRays & (Bit(MoveFrom(m)) | Bit(MoveTo(m))));
}

// CountLegalOutOfCheck for a p whose side is also known to have no pinned man.
int CountLegalOutOfCheckUnpinned(const Position& p);
// The same for the successor q of the parent after m, taking from the
// parent's CheckSquares whether the castling destinations are attacked where
// m does not touch their lines.
int CountLegalOutOfCheckUnpinned(const Position& q, const CheckSquares& parent, Move m);

// The own men whose moves other than en passant are all legal: none when
// the king is in check, else every man but the king and the pinned ones.
uint64_t FreeMovers(const Position& p);
