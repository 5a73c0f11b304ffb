#include "board/count.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"

// The men alone between the king on k and an opponent slider aiming at it
// (of either side); pinLine of each gets the squares it may move to on the
// line, the slider's included.
static inline uint64_t Pinned(const Position& p, int k, uint64_t occ, uint64_t opp, uint64_t* pinLine) {
    uint64_t pinned = 0;
    uint64_t snipers =
        (RookAttacks(k, opp) & RookLiners(p) & opp) | (BishopAttacks(k, opp) & BishopLiners(p) & opp);
    for (; snipers; snipers &= snipers - 1) {
        int s = Lsb(snipers);
        uint64_t blockers = between[k][s] & occ;
        if (blockers && !(blockers & (blockers - 1))) {
            pinned |= blockers;
            pinLine[Lsb(blockers)] = between[k][s] | Bit(s);
        }
    }
    return pinned;
}

uint64_t FreeMovers(const Position& p) {
    const uint64_t own = p.stm, opp = Opponent(p), occ = Occupancy(p), king = Kings(p) & own;
    const int k = Lsb(king);
    if (AttackersOf(p, Side::OPPONENT, k, occ, opp)) return 0;
    uint64_t pinLine[64];
    return own & ~king & ~Pinned(p, k, occ, opp, pinLine);
}

void TakeCheckSquares(const Position& p, CheckSquares* cs) {
    const uint64_t own = p.stm, occ = Occupancy(p), opp = occ ^ own;
    const int ek = Lsb(Kings(p) & opp);
    const uint64_t bishop = BishopAttacks(ek, occ), rook = RookAttacks(ek, occ);
    const uint64_t byPiece[8] = {
        ~0ULL, PawnAttackersFrom(Side::OWN, ek), knightAttacks[ek], bishop, rook, bishop | rook, 0, ~0ULL};
    for (int kind = 0; kind < 8; kind++) cs->byKind[kind] = cs->byKind[kind + KIND_CAPTURE] = byPiece[kind];
    // An own man alone between the king and an own slider aiming at it.
    uint64_t d = 0;
    uint64_t snipers =
        (RookAttacks(ek, opp) & RookLiners(p) & own) | (BishopAttacks(ek, opp) & BishopLiners(p) & own);
    for (; snipers; snipers &= snipers - 1) {
        const uint64_t blockers = between[ek][Lsb(snipers)] & occ;
        if (blockers && !(blockers & (blockers - 1))) d |= blockers & own;
    }
    cs->discoverers = d;
    // Whether the opponent has no man pinned to its king by an own slider, and
    // the lines from its king up to the first own man: a move that leaves and
    // reaches no square of them leaves it without a pin.
    uint64_t lines[64];
    cs->noPins = !Pinned(p, ek, occ, own, lines);
    cs->pinRays = RookAttacks(ek, own) | BishopAttacks(ek, own);
    // The opponent king's castling destinations: whether own men attack them,
    // and every square a move would have to leave or reach to change that.
    static constexpr int DESTINATION[2] = {TurnSquare(C1), TurnSquare(G1)};
    for (int i = 0; i < 2; i++) {
        const int sq = DESTINATION[i];
        cs->castleAttacked[i] = AttackersOf(p, Side::OWN, sq, occ, own) != 0;
        cs->castleLines[i] = TurnSet(QueenAttacks(sq, occ) | knightAttacks[sq] | kingAttacks[sq] |
                                     PawnAttackersFrom(Side::OWN, sq));
    }
}

// NoPins: p's side is known to have no pinned man.
// With cs (its parent's, for the parent's move `touched`, turned), a castling
// destination whose lines the move does not touch is attacked as cs has it.
template <bool OutOfCheck, bool NoPins>
HOT_CALL static int Count(const Position& p, const CheckSquares* cs = nullptr, uint64_t touched = 0) {
    uint64_t own = p.stm, opp = Opponent(p), occ = Occupancy(p), empty = ~occ;
    int k = Lsb(Kings(p) & own);
    uint64_t checkers = OutOfCheck ? 0 : AttackersOf(p, Side::OPPONENT, k, occ, opp);

    // King moves: the destination must be safe once the king has left its
    // square. What the opponent's pawns, knights and king attack does not
    // depend on the occupancy: it is taken once, the lines square by square.
    int n = 0;
    uint64_t withoutKing = occ ^ Bit(k);
    uint64_t safe = 0;
    const uint64_t oppPawns = Pawns(p) & opp, oppKing = Kings(p) & opp;
    uint64_t stepped = ((oppPawns >> 7) & NOT_FILE_A) | ((oppPawns >> 9) & NOT_FILE_H);
    if (oppKing) stepped |= kingAttacks[Lsb(oppKing)];
    for (uint64_t b = Knights(p) & opp; b; b &= b - 1) stepped |= knightAttacks[Lsb(b)];
    const uint64_t rookers = RookLiners(p) & opp, bishopers = BishopLiners(p) & opp;
    for (uint64_t t = kingAttacks[k] & ~own & ~stepped; t; t &= t - 1) {
        int to = Lsb(t);
        if (!(RookAttacks(to, withoutKing) & rookers) && !(BishopAttacks(to, withoutKing) & bishopers))
            safe |= Bit(to);
    }
    n += PopCount(safe);
    if (checkers & (checkers - 1)) return n;

    // Other pieces must end on the check line when in check, and pinned pieces
    // must stay on the line of their pin.
    uint64_t target = checkers ? between[k][Lsb(checkers)] | checkers : ~own;
    uint64_t pinLine[64];
    const uint64_t pinned = NoPins ? 0 : Pinned(p, k, occ, opp, pinLine);

    for (uint64_t b = Knights(p) & own & ~pinned; b; b &= b - 1)
        n += PopCount(knightAttacks[Lsb(b)] & target);
    for (uint64_t b = BishopLiners(p) & own; b; b &= b - 1) {
        int s = Lsb(b);
        uint64_t a = (Queens(p) & Bit(s) ? QueenAttacks(s, occ) : BishopAttacks(s, occ)) & target;
        n += PopCount(pinned & Bit(s) ? a & pinLine[s] : a);
    }
    for (uint64_t b = Rooks(p) & own; b; b &= b - 1) {
        int s = Lsb(b);
        uint64_t a = RookAttacks(s, occ) & target;
        n += PopCount(pinned & Bit(s) ? a & pinLine[s] : a);
    }

    // Pawns off any pin, by whole sets; a promotion counts four moves.
    uint64_t pawns = Pawns(p) & own;
    uint64_t free = pawns & ~pinned;
    uint64_t single = (free << 8) & empty;
    uint64_t twice = ((single & RANK_3) << 8) & empty & target;
    single &= target;
    uint64_t left = ((free << 7) & NOT_FILE_H) & opp & target;
    uint64_t right = ((free << 9) & NOT_FILE_A) & opp & target;
    n += PopCount(single) + PopCount(twice) + PopCount(left) + PopCount(right);
    // Promotions are rare: their three further moves are counted apart.
    if ((single | left | right) & RANK_8)
        n += 3 * (PopCount(single & RANK_8) + PopCount(left & RANK_8) + PopCount(right & RANK_8));
    for (uint64_t b = pawns & pinned; b; b &= b - 1) {
        int s = Lsb(b);
        uint64_t allowed = target & pinLine[s];
        uint64_t moves = pawnAttacksUp[s] & opp;
        if (empty & Bit(s + 8)) {
            moves |= Bit(s + 8);
            if (s < A3 && (empty & Bit(s + 16))) moves |= Bit(s + 16);
        }
        moves &= allowed;
        n += PopCount(moves & ~RANK_8) + 4 * PopCount(moves & RANK_8);
    }

    // En passant: the two vanishing pawns can uncover anything, so test each.
    if (p.epFile != NO_EP_FILE)
        for (uint64_t b = epCapturers[p.epFile] & pawns; b; b &= b - 1)
            n += !MoveIsIllegal(p, MoveWord(KIND_EN_PASSANT, Lsb(b), EpSquare(p.epFile), 0));
    // Castling out of no check: the square the king crosses was tested above
    // (without the king on the board, which changes nothing when it is not in
    // check), so only its destination is left.
    if (!checkers && k == E1) {
        auto attacked = [&](int i, int sq) {
            return cs && !(cs->castleLines[i] & touched) ? cs->castleAttacked[i]
                                                         : AttackersOf(p, Side::OPPONENT, sq, occ, opp) != 0;
        };
        n += (p.castle & CASTLE_OWN_LONG) && !(occ & LONG_CASTLE_EMPTY) && (safe & Bit(D1)) &&
             !attacked(0, C1);
        n += (p.castle & CASTLE_OWN_SHORT) && !(occ & SHORT_CASTLE_EMPTY) && (safe & Bit(F1)) &&
             !attacked(1, G1);
    } else if (!checkers && (p.castle & CASTLE_OWN)) {
        n += MoveIsPseudoLegal(p, LONG_CASTLE_MOVE) + MoveIsPseudoLegal(p, SHORT_CASTLE_MOVE);
    }
    return n;
}

int CountLegal(const Position& p) { return Count<false, false>(p); }

int CountLegalOutOfCheck(const Position& p) { return Count<true, false>(p); }

int CountLegalOutOfCheckUnpinned(const Position& p) { return Count<true, true>(p); }

int CountLegalOutOfCheckUnpinned(const Position& q, const CheckSquares& parent, Move m) {
    return Count<true, true>(q, &parent, TurnSet(Bit(MoveFrom(m)) | Bit(MoveTo(m))));
}
