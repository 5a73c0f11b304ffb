// Legal moves counted without listing them, for perft's last plies: the
// count, and what a parent knows of its children that lets their counts skip
// the check and pin searches.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// The number of legal moves of p, counted without listing them; always the
// length of GenerateLegal's list (perft counts its last ply with it).
HOT_CALL int CountLegal(const Position& p);

// The same for a p whose side to move is known not to be in check.
HOT_CALL int CountLegalOutOfCheck(const Position& p);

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
HOT_CALL int CountLegalOutOfCheckUnpinned(const Position& p);
// The same for the successor q of the parent after m, taking from the
// parent's CheckSquares whether the castling destinations are attacked where
// m does not touch their lines.
HOT_CALL int CountLegalOutOfCheckUnpinned(const Position& q, const CheckSquares& parent, Move m);

// The own men whose moves other than en passant are all legal: none when
// the king is in check, else every man but the king and the pinned ones.
uint64_t FreeMovers(const Position& p);
