// Copy-make, the check test, legality and the legal-move list.
#pragma once
#include "board/attacks.h"
#include "board/move.h"
#include "board/position.h"

// Writes the successor of *p after m into p + 1 and returns p + 1.
HOT_CALL Position* MakeMove(Position* p, Move m);

// The same for a successor that is only counted (perft's last ply): its board,
// castling, en passant, side and counters, without its keys (left as p's) or
// repetition count, and not counted as a node.
HOT_CALL Position* MakeBoardMove(Position* p, Move m);

// The key and the pawn key MakeMove gives the successor of p after m,
// without making it: for loading the successor's records early.
struct KeysOf {
    uint64_t key, pawnKey;
};
HOT_CALL KeysOf KeysAfter(const Position& p, Move m);

// Writes p turned to the opponent without a move into p + 1 (the null move).
HOT_CALL Position* MakeNullMove(Position* p);
// The key MakeNullMove gives the successor of p, without making it.
uint64_t NullKeyAfter(const Position& p);

// The men of the set `by`, all of the side's, attacking sq when the board
// holds occ; the piece types are read from p's planes.
inline uint64_t AttackersOf(const Position& p, Side side, int sq, uint64_t occ, uint64_t by) {
    assert(!(by & (side == Side::OWN ? Opponent(p) : p.stm)));
    return (PawnAttackersFrom(side, sq) & Pawns(p) & by) | (knightAttacks[sq] & Knights(p) & by) |
           (kingAttacks[sq] & Kings(p) & by) | (RookAttacks(sq, occ) & RookLiners(p) & by) |
           (BishopAttacks(sq, occ) & BishopLiners(p) & by);
}

// Opponent pieces attacking the side to move's king.
inline uint64_t Checkers(const Position& p) {
    return AttackersOf(p, Side::OPPONENT, Lsb(Kings(p) & p.stm), Occupancy(p), Opponent(p));
}

// Whether the quiet move m gives check: the successor's planes as MakeMove
// writes them, tested as Checkers tests the successor, without the copy.
inline bool QuietGivesCheck(const Position& p, Move m) {
    const int kind = MoveKind(m);
    uint64_t stm = p.stm, b0 = p.typeBit0, b1 = p.typeBit1, b2 = p.typeBit2;
    if (kind == KIND_SHORT_CASTLE) {
        ToggleCastling(stm, b0, b1, b2, SHORT_CASTLE_KING, SHORT_CASTLE_ROOK);
    } else if (kind == KIND_LONG_CASTLE) {
        ToggleCastling(stm, b0, b1, b2, LONG_CASTLE_KING, LONG_CASTLE_ROOK);
    } else {
        const uint64_t fromTo = Bit(MoveFrom(m)) | Bit(MoveTo(m));
        stm ^= fromTo;
        TogglePiece(b0, b1, b2, kind, fromTo);
    }
    Position q;
    TurnPlanes(q, stm, b0, b1, b2);
    return Checkers(q) != 0;
}

// Opponent pieces that would attack the mover's king after the pseudo-legal m.
HOT_CALL uint64_t KingAttackersAfter(const Position& p, Move m);

// True when the pseudo-legal m would leave the mover's king attacked.
inline bool MoveIsIllegal(const Position& p, Move m) { return KingAttackersAfter(p, m) != 0; }

// The side to move's men that stand alone between its own king and an enemy
// slider aiming at it (p not in check).
uint64_t PinnedMen(const Position& p);

// MoveIsIllegal, given the men whose moves may expose the king (PinnedMen, or
// every square when in check): out of check any other man's move is legal but
// a king's move and en passant, which take two men off a rank.
inline bool MoveIsIllegal(const Position& p, Move m, uint64_t pinned) {
    const int kind = MoveKind(m);
    const bool kingOrEp = (kind & ~KIND_CAPTURE) == KING || kind == KIND_SHORT_CASTLE ||
                          kind == KIND_LONG_CASTLE || kind == KIND_EN_PASSANT;
    return ((pinned & Bit(MoveFrom(m))) || kingOrEp) && MoveIsIllegal(p, m);
}

// Appends the legal moves of p (move field only), in GenerateAll's order.
HOT_CALL MoveEntry* GenerateLegal(const Position& p, MoveEntry* out);

// True when m is one of the legal moves of p (0 never is).
bool IsLegalMove(const Position& p, Move m);

// Plays m on the game when it is a legal move of st.current; 1 on success.
// Refuses (0) when the game has no room for it (GameHasRoom).
int MakeUserMove(PositionStack& st, Move m);
