/*
 * Turns a position into lists of pseudo-legal moves, and tests whether one move word could stand
 * in such a list. Squares are seen from the side to move, so its pawns go up the board whatever
 * its colour. The static helpers write at `out` and return the new end, and the generators chain
 * them, so the caller's buffer must hold the whole list. Apart from the castling tests, nothing
 * here proves that the own king ends up out of attack; MoveIsIllegal settles that. Captures and
 * promotions get an ordering key in `info`, while quiet moves leave it unwritten.
 */
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"

// Appends one move of the given kind from `from` to every square of `targets`.
static MoveEntry* AddMoves(MoveEntry* out, int kind, int from, uint64_t targets) {
    // Clearing the lowest set bit each time gives the targets in rising order, and an empty set
    // adds nothing.
    for (; targets; targets &= targets - 1) (out++)->move = MoveWord(kind, from, Lsb(targets), 0);
    return out;
}

// Appends the captures of the piece of code `piece` on `from`, with their ordering keys.
static MoveEntry* AddCaptures(MoveEntry* out, const Position& p, int piece, int from, uint64_t targets) {
    for (; targets; targets &= targets - 1) {
        int to = Lsb(targets);
        out->move = MoveWord(piece + KIND_CAPTURE, from, to, 0);
        // The victim's code times 16 outweighs the capturer's part, so the highest victim code
        // wins and, among equal victims, the lowest capturer code. A man of code 1 taking one of
        // code 5 gets 5 * 16 + 5 = 85.
        out->info = uint16_t(PieceAt(p, to) * 16 + (6 - piece));
        out++;
    }
    return out;
}

// Appends the four promotions queen, rook, bishop, knight of one pawn move.
static MoveEntry* AddPromotions(MoveEntry* out, int kind, int from, int to) {
    // PickBestCapture compares keys as int16_t, so the last three read as -1, -2 and -3 and are
    // taken after the captures, whose keys are positive. The victim of a capture-promotion does
    // not change the key.
    static const uint16_t INFO[4] = {85, 0xFFFF, 0xFFFE, 0xFFFD};
    for (int i = 0; i < 4; i++) {
        out->move = MoveWord(kind, from, to, QUEEN - i);
        out->info = INFO[i];
        out++;
    }
    return out;
}

// Appends pawn pushes to each square of `targets`, coming from `back` squares below.
static MoveEntry* AddPawnPushes(MoveEntry* out, uint64_t targets, int back) {
    for (; targets; targets &= targets - 1) {
        // The origin is worked out from the target, so callers must pass squares found by shifting
        // the pawns up by the same `back`.
        int to = Lsb(targets);
        (out++)->move = MoveWord(KIND_PAWN, to - back, to, 0);
    }
    return out;
}

// True when an opponent piece attacks sq on the current occupancy.
static bool Attacked(const Position& p, int sq) {
    // The king still stands on its square in this occupancy, so an enemy line is cut off behind
    // it. The castling tests allow for that by testing E1 itself as well.
    return AttackersOf(p, Side::OPPONENT, sq, Occupancy(p), Opponent(p)) != 0;
}

// The king's and rook's places are not looked at: the castling right must vouch for them. B1 needs
// no attack test because the king does not cross it.
static bool CanCastleLong(const Position& p) {
    return (p.castle & CASTLE_OWN_LONG) && !(Occupancy(p) & LONG_CASTLE_EMPTY) && !Attacked(p, C1) &&
           !Attacked(p, D1) && !Attacked(p, E1);
}

// The right and the empty squares come first, which spares the attack lookups when either fails.
static bool CanCastleShort(const Position& p) {
    return (p.castle & CASTLE_OWN_SHORT) && !(Occupancy(p) & SHORT_CASTLE_EMPTY) && !Attacked(p, E1) &&
           !Attacked(p, F1) && !Attacked(p, G1);
}

// Appends the en-passant captures of p.
static MoveEntry* AddEnPassant(MoveEntry* out, const Position& p) {
    if (p.epFile == NO_EP_FILE) return out;
    for (uint64_t b = epCapturers[p.epFile] & Pawns(p) & p.stm; b; b &= b - 1) {
        out->move = MoveWord(KIND_EN_PASSANT, Lsb(b), EpSquare(p.epFile), 0);
        // The key AddCaptures would give a man of code 1 taking another: 1 * 16 + 5. It is fixed
        // because the target square is empty and PieceAt would find no victim there.
        out->info = 21;
        out++;
    }
    return out;
}

// True when m is a move some generator produces for p: the test of a move
// that comes from elsewhere (a table entry) before it is searched.
bool MoveIsPseudoLegal(const Position& p, Move m) {
    const uint64_t occ = Occupancy(p), own = p.stm, opp = occ ^ own;
    // Castling is matched as a whole word; a castling kind with other squares or a promotion code
    // falls to the switch's default and is refused.
    if (m == SHORT_CASTLE_MOVE) return CanCastleShort(p);
    if (m == LONG_CASTLE_MOVE) return CanCastleLong(p);

    const int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m), promo = MovePromo(m);
    // Each field is a byte and may hold up to 255, so the range test must come before Bit and the
    // attack tables use the squares.
    if (from > H8 || to > H8 || !(own & Bit(from))) return false;
    const int piece = PieceAt(p, from);
    const uint64_t target = Bit(to);
    const bool promoOk = promo >= KNIGHT && promo <= QUEEN;

    // The bool return type matters: it turns a nonzero 64-bit mask into true, where a narrower
    // integer would lose the high squares.
    auto reaches = [&](int code) -> bool {
        switch (code) {
            case KNIGHT:
                return knightAttacks[from] & target;
            case BISHOP:
                return BishopAttacks(from, occ) & target;
            case ROOK:
                return RookAttacks(from, occ) & target;
            case QUEEN:
                return QueenAttacks(from, occ) & target;
            case KING:
                return kingAttacks[from] & target;
            default:
                return false;
        }
    };

    switch (kind) {
        case KIND_PAWN:
            // A push to the last rank is refused here, since the generators give it only as
            // KIND_PROMOTION.
            if (piece != PAWN || promo || to >= A8 || (occ & target)) return false;
            // The target is already known to be empty, so a double push such as e2 to e4 only
            // needs e3 empty too.
            return to == from + 8 || ((Bit(from) & RANK_2) && to == from + 16 && !(occ & Bit(from + 8)));
        case KNIGHT:
        case BISHOP:
        case ROOK:
        case QUEEN:
        case KING:
            return piece == kind && !promo && !(occ & target) && reaches(kind);
        case KIND_CAPTURE + PAWN:
            return piece == PAWN && !promo && from < A7 && (opp & target) && (pawnAttacksUp[from] & target);
        case KIND_CAPTURE + KNIGHT:
        case KIND_CAPTURE + BISHOP:
        case KIND_CAPTURE + ROOK:
        case KIND_CAPTURE + QUEEN:
        case KIND_CAPTURE + KING:
            return piece == kind - KIND_CAPTURE && !promo && (opp & target) && reaches(kind - KIND_CAPTURE);
        case KIND_PROMOTION:
            return piece == PAWN && promoOk && (Bit(from) & RANK_7) && to == from + 8 && !(occ & target);
        case KIND_CAPTURE_PROMOTION:
            return piece == PAWN && promoOk && (Bit(from) & RANK_7) && (opp & target) &&
                   (pawnAttacksUp[from] & target);
        case KIND_EN_PASSANT:
            // The epFile test must come before EpSquare and epCapturers, which take it as an
            // index.
            return piece == PAWN && !promo && p.epFile < NO_EP_FILE && to == EpSquare(p.epFile) &&
                   (epCapturers[p.epFile] & Bit(from));
        default:
            return false;
    }
}

MoveEntry* GenerateQuiets(const Position& p, MoveEntry* out) {
    uint64_t own = p.stm, occ = Occupancy(p), empty = ~occ;
    int k = Lsb(Kings(p) & own);
    out = AddMoves(out, KING, k, kingAttacks[k] & empty);
    for (uint64_t b = Queens(p) & own; b; b &= b - 1)
        out = AddMoves(out, QUEEN, Lsb(b), QueenAttacks(Lsb(b), occ) & empty);
    for (uint64_t b = Rooks(p) & own; b; b &= b - 1)
        out = AddMoves(out, ROOK, Lsb(b), RookAttacks(Lsb(b), occ) & empty);
    for (uint64_t b = Bishops(p) & own; b; b &= b - 1)
        out = AddMoves(out, BISHOP, Lsb(b), BishopAttacks(Lsb(b), occ) & empty);
    for (uint64_t b = Knights(p) & own; b; b &= b - 1)
        out = AddMoves(out, KNIGHT, Lsb(b), knightAttacks[Lsb(b)] & empty);
    // Pushes to rank 8 are left out because GenerateCaptures lists them as promotions; otherwise
    // GenerateAll would hold a pawn move without its promotion.
    uint64_t single = ((Pawns(p) & own) << 8) & empty & ~RANK_8;
    out = AddPawnPushes(out, single, 8);
    // Shifting the single pushes again proves both squares empty, and RANK_4 keeps only pawns from
    // rank 2: a pawn on e3 reaches e4, then e5, and is masked out.
    out = AddPawnPushes(out, (single << 8) & empty & RANK_4, 16);
    if (CanCastleLong(p)) (out++)->move = LONG_CASTLE_MOVE;
    if (CanCastleShort(p)) (out++)->move = SHORT_CASTLE_MOVE;
    return out;
}

MoveEntry* GenerateCaptures(const Position& p, MoveEntry* out) {
    uint64_t own = p.stm, opp = Opponent(p), occ = Occupancy(p);
    int k = Lsb(Kings(p) & own);
    out = AddCaptures(out, p, KING, k, kingAttacks[k] & opp);
    for (uint64_t b = Queens(p) & own; b; b &= b - 1)
        out = AddCaptures(out, p, QUEEN, Lsb(b), QueenAttacks(Lsb(b), occ) & opp);
    for (uint64_t b = Rooks(p) & own; b; b &= b - 1)
        out = AddCaptures(out, p, ROOK, Lsb(b), RookAttacks(Lsb(b), occ) & opp);
    for (uint64_t b = Bishops(p) & own; b; b &= b - 1)
        out = AddCaptures(out, p, BISHOP, Lsb(b), BishopAttacks(Lsb(b), occ) & opp);
    for (uint64_t b = Knights(p) & own; b; b &= b - 1)
        out = AddCaptures(out, p, KNIGHT, Lsb(b), knightAttacks[Lsb(b)] & opp);
    uint64_t pawns = Pawns(p) & own;
    // Only the pawns that take something: most pawns do not.
    const uint64_t low = pawns & ~RANK_7;
    // Each shift moves the pawns onto their capture squares, keeps those holding an enemy, and
    // shifts back to the pawns. With an enemy on d5, e4 goes to d5 and returns to e4. The file
    // masks drop wraps round the edge, such as a4 << 7 landing on h4.
    const uint64_t takers =
        ((((low << 7) & NOT_FILE_H) & opp) >> 7) | ((((low << 9) & NOT_FILE_A) & opp) >> 9);
    for (uint64_t b = takers; b; b &= b - 1)
        out = AddCaptures(out, p, PAWN, Lsb(b), pawnAttacksUp[Lsb(b)] & opp);
    for (uint64_t b = pawns & RANK_7; b; b &= b - 1) {
        int from = Lsb(b);
        for (uint64_t t = pawnAttacksUp[from] & opp; t; t &= t - 1)
            out = AddPromotions(out, KIND_CAPTURE_PROMOTION, from, Lsb(t));
    }
    // Moving the occupancy down a rank puts each blocker of rank 8 on the square of the pawn it
    // stops.
    for (uint64_t b = pawns & RANK_7 & ~(occ >> 8); b; b &= b - 1)
        out = AddPromotions(out, KIND_PROMOTION, Lsb(b), Lsb(b) + 8);
    return AddEnPassant(out, p);
}

MoveEntry* GenerateAll(const Position& p, MoveEntry* out) {
    return GenerateQuiets(p, GenerateCaptures(p, out));
}

MoveEntry* GenerateQuietChecks(const Position& p, MoveEntry* out) {
    uint64_t own = p.stm, occ = Occupancy(p), empty = ~occ;
    int ek = Lsb(Kings(p) & ~own);
    // Attacks run both ways, so these are the squares from which a rook or a bishop would check
    // the enemy king.
    uint64_t cr = RookAttacks(ek, occ), cb = BishopAttacks(ek, occ);

    // Own pieces that uncover a line of an own slider onto the enemy king.
    uint64_t dr = 0, db = 0;
    if (own & (Rooks(p) | Queens(p) | Bishops(p))) {
        // Only own men block here. The first look stops at the nearest own man on each line; the
        // second lifts those men and runs on to the next, so the difference is the stretch behind
        // the first. With the enemy king on e8, a knight on e5 and a rook on e1, xr covers e4 to
        // e1 on that file, and the knight stays in dr.
        uint64_t firstR = RookAttacks(ek, own), firstB = BishopAttacks(ek, own);
        uint64_t xr = firstR ^ RookAttacks(ek, own & ~firstR);
        uint64_t xb = firstB ^ BishopAttacks(ek, own & ~firstB);
        for (uint64_t b = RookLiners(p) & own; b; b &= b - 1) dr |= between[ek][Lsb(b)] & own & ~xr;
        for (uint64_t b = BishopLiners(p) & own; b; b &= b - 1) db |= between[ek][Lsb(b)] & own & ~xb;
    }
    uint64_t d = dr | db;

    // Direct checks.
    for (uint64_t b = Queens(p) & own; b; b &= b - 1)
        out = AddMoves(out, QUEEN, Lsb(b), QueenAttacks(Lsb(b), occ) & empty & (cr | cb));
    for (uint64_t b = Rooks(p) & own; b; b &= b - 1)
        out = AddMoves(out, ROOK, Lsb(b), RookAttacks(Lsb(b), occ) & empty & cr);
    for (uint64_t b = Bishops(p) & own; b; b &= b - 1)
        out = AddMoves(out, BISHOP, Lsb(b), BishopAttacks(Lsb(b), occ) & empty & cb);
    for (uint64_t b = Knights(p) & own; b; b &= b - 1)
        out = AddMoves(out, KNIGHT, Lsb(b), knightAttacks[Lsb(b)] & empty & knightAttacks[ek]);
    uint64_t single = ((Pawns(p) & own) << 8) & empty & ~RANK_8;
    // The mask is applied to the pushes and not to `single`, because a double push may check where
    // its first step does not.
    out = AddPawnPushes(out, single & pawnAttacksDown[ek], 8);
    out = AddPawnPushes(out, (single << 8) & empty & RANK_4 & pawnAttacksDown[ek], 16);
    // The rook gives the check from its square after castling, so the enemy king must be on a line
    // from D1, or from F1 below.
    if ((RookAttacks(D1, occ) & Bit(ek)) && CanCastleLong(p)) (out++)->move = LONG_CASTLE_MOVE;
    if ((RookAttacks(F1, occ) & Bit(ek)) && CanCastleShort(p)) (out++)->move = SHORT_CASTLE_MOVE;
    if (!d) return out;

    // Discovered checks.
    int k = Lsb(Kings(p) & own);
    // A king never checks directly, so none of its steps was listed above and none is masked out.
    if (d & Bit(k)) out = AddMoves(out, KING, k, kingAttacks[k] & empty);
    // Only bishop lines matter for a rook: with a clear rook line to the king it would already be
    // giving check. The same holds for bishops on rook lines, and for queens on either. Masking
    // out `cr` avoids listing the direct checks twice.
    for (uint64_t b = Rooks(p) & own & db; b; b &= b - 1)
        out = AddMoves(out, ROOK, Lsb(b), RookAttacks(Lsb(b), occ) & empty & ~cr);
    for (uint64_t b = Bishops(p) & own & dr; b; b &= b - 1)
        out = AddMoves(out, BISHOP, Lsb(b), BishopAttacks(Lsb(b), occ) & empty & ~cb);
    for (uint64_t b = Knights(p) & own & d; b; b &= b - 1)
        out = AddMoves(out, KNIGHT, Lsb(b), knightAttacks[Lsb(b)] & empty & ~knightAttacks[ek]);
    uint64_t dsingle = ((Pawns(p) & own & d) << 8) & empty & ~RANK_8;
    out = AddPawnPushes(out, dsingle, 8);
    return AddPawnPushes(out, (dsingle << 8) & empty & RANK_4, 16);
}

MoveEntry* GenerateEvasions(const Position& p, uint64_t checkers, MoveEntry* out) {
    if (!checkers) return out;
    uint64_t own = p.stm, opp = Opponent(p), occ = Occupancy(p), empty = ~occ;
    int k = Lsb(Kings(p) & own);
    // Nonzero only with two or more checkers, when no block or capture by another man can answer
    // both and the king must move.
    if (checkers & (checkers - 1)) {
        uint64_t u = 0;
        for (uint64_t c = checkers; c; c &= c - 1) u |= between[k][Lsb(c)];
        // Squares between the king and a checker stay attacked by it. Squares behind the king on
        // the same line are not removed, so the legality test is still needed.
        out = AddMoves(out, KING, k, kingAttacks[k] & empty & ~u);
        return AddCaptures(out, p, KING, k, kingAttacks[k] & opp);
    }
    int c = Lsb(checkers);
    // With no square between king and checker the line is empty, and the blocking moves below add
    // nothing.
    uint64_t line = between[k][c];
    out = AddMoves(out, KING, k, kingAttacks[k] & empty & ~line);
    out = AddCaptures(out, p, KING, k, kingAttacks[k] & opp);
    for (uint64_t b = Queens(p) & own; b; b &= b - 1) {
        uint64_t a = QueenAttacks(Lsb(b), occ);
        out = AddMoves(out, QUEEN, Lsb(b), a & empty & line);
        out = AddCaptures(out, p, QUEEN, Lsb(b), a & checkers);
    }
    for (uint64_t b = Rooks(p) & own; b; b &= b - 1) {
        uint64_t a = RookAttacks(Lsb(b), occ);
        out = AddMoves(out, ROOK, Lsb(b), a & empty & line);
        out = AddCaptures(out, p, ROOK, Lsb(b), a & checkers);
    }
    for (uint64_t b = Bishops(p) & own; b; b &= b - 1) {
        uint64_t a = BishopAttacks(Lsb(b), occ);
        out = AddMoves(out, BISHOP, Lsb(b), a & empty & line);
        out = AddCaptures(out, p, BISHOP, Lsb(b), a & checkers);
    }
    for (uint64_t b = Knights(p) & own; b; b &= b - 1) {
        uint64_t a = knightAttacks[Lsb(b)];
        out = AddMoves(out, KNIGHT, Lsb(b), a & empty & line);
        out = AddCaptures(out, p, KNIGHT, Lsb(b), a & checkers);
    }
    uint64_t pawns = Pawns(p) & own;
    // Kept whole until the double pushes are made: against a rook checking along rank 4, e2 to e4
    // blocks although e3 is off the line.
    uint64_t single = (pawns << 8) & empty & ~RANK_8;
    out = AddPawnPushes(out, single & line, 8);
    out = AddPawnPushes(out, (single << 8) & empty & RANK_4 & line, 16);
    // Added whatever the checker is, so an en-passant capture that does not answer the check is
    // left to the legality test.
    out = AddEnPassant(out, p);
    for (uint64_t b = pawns & ~RANK_7 & pawnAttacksDown[c]; b; b &= b - 1)
        out = AddCaptures(out, p, PAWN, Lsb(b), checkers);
    // The line moved down a rank marks the pawns whose push lands on it; its squares are empty, so
    // no blocker test is needed.
    for (uint64_t b = pawns & RANK_7 & (line >> 8); b; b &= b - 1)
        out = AddPromotions(out, KIND_PROMOTION, Lsb(b), Lsb(b) + 8);
    for (uint64_t b = pawns & RANK_7 & pawnAttacksDown[c]; b; b &= b - 1)
        out = AddPromotions(out, KIND_CAPTURE_PROMOTION, Lsb(b), c);
    return out;
}
