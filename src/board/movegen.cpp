#include "board/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"

// Appends one move of the given kind from `from` to every square of `targets`.
static MoveEntry* AddMoves(MoveEntry* out, int kind, int from, uint64_t targets) {
    for (; targets; targets &= targets - 1) (out++)->move = MoveWord(kind, from, Lsb(targets), 0);
    return out;
}

// Appends the captures of the piece of code `piece` on `from`, with their ordering keys.
static MoveEntry* AddCaptures(MoveEntry* out, const Position& p, int piece, int from, uint64_t targets) {
    for (; targets; targets &= targets - 1) {
        int to = Lsb(targets);
        out->move = MoveWord(piece + KIND_CAPTURE, from, to, 0);
        out->info = uint16_t(PieceAt(p, to) * 16 + (6 - piece));
        out++;
    }
    return out;
}

// Appends the four promotions queen, rook, bishop, knight of one pawn move.
static MoveEntry* AddPromotions(MoveEntry* out, int kind, int from, int to) {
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
        int to = Lsb(targets);
        (out++)->move = MoveWord(KIND_PAWN, to - back, to, 0);
    }
    return out;
}

// True when an opponent piece attacks sq on the current occupancy.
static bool Attacked(const Position& p, int sq) {
    return AttackersOf(p, Side::OPPONENT, sq, Occupancy(p), Opponent(p)) != 0;
}

static bool CanCastleLong(const Position& p) {
    return (p.castle & CASTLE_OWN_LONG) && !(Occupancy(p) & LONG_CASTLE_EMPTY) && !Attacked(p, C1) &&
           !Attacked(p, D1) && !Attacked(p, E1);
}

static bool CanCastleShort(const Position& p) {
    return (p.castle & CASTLE_OWN_SHORT) && !(Occupancy(p) & SHORT_CASTLE_EMPTY) && !Attacked(p, E1) &&
           !Attacked(p, F1) && !Attacked(p, G1);
}

// Appends the en-passant captures of p.
static MoveEntry* AddEnPassant(MoveEntry* out, const Position& p) {
    if (p.epFile == NO_EP_FILE) return out;
    for (uint64_t b = epCapturers[p.epFile] & Pawns(p) & p.stm; b; b &= b - 1) {
        out->move = MoveWord(KIND_EN_PASSANT, Lsb(b), EpSquare(p.epFile), 0);
        out->info = 21;
        out++;
    }
    return out;
}

// True when m is a move some generator produces for p: the test of a move
// that comes from elsewhere (a table entry) before it is searched.
bool MoveIsPseudoLegal(const Position& p, Move m) {
    const uint64_t occ = Occupancy(p), own = p.stm, opp = occ ^ own;
    if (m == SHORT_CASTLE_MOVE) return CanCastleShort(p);
    if (m == LONG_CASTLE_MOVE) return CanCastleLong(p);

    const int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m), promo = MovePromo(m);
    if (from > H8 || to > H8 || !(own & Bit(from))) return false;
    const int piece = PieceAt(p, from);
    const uint64_t target = Bit(to);
    const bool promoOk = promo >= KNIGHT && promo <= QUEEN;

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
            if (piece != PAWN || promo || to >= A8 || (occ & target)) return false;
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
    uint64_t single = ((Pawns(p) & own) << 8) & empty & ~RANK_8;
    out = AddPawnPushes(out, single, 8);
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
    const uint64_t takers =
        ((((low << 7) & NOT_FILE_H) & opp) >> 7) | ((((low << 9) & NOT_FILE_A) & opp) >> 9);
    for (uint64_t b = takers; b; b &= b - 1)
        out = AddCaptures(out, p, PAWN, Lsb(b), pawnAttacksUp[Lsb(b)] & opp);
    for (uint64_t b = pawns & RANK_7; b; b &= b - 1) {
        int from = Lsb(b);
        for (uint64_t t = pawnAttacksUp[from] & opp; t; t &= t - 1)
            out = AddPromotions(out, KIND_CAPTURE_PROMOTION, from, Lsb(t));
    }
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
    uint64_t cr = RookAttacks(ek, occ), cb = BishopAttacks(ek, occ);

    // Own pieces that uncover a line of an own slider onto the enemy king.
    uint64_t dr = 0, db = 0;
    if (own & (Rooks(p) | Queens(p) | Bishops(p))) {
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
    out = AddPawnPushes(out, single & pawnAttacksDown[ek], 8);
    out = AddPawnPushes(out, (single << 8) & empty & RANK_4 & pawnAttacksDown[ek], 16);
    if ((RookAttacks(D1, occ) & Bit(ek)) && CanCastleLong(p)) (out++)->move = LONG_CASTLE_MOVE;
    if ((RookAttacks(F1, occ) & Bit(ek)) && CanCastleShort(p)) (out++)->move = SHORT_CASTLE_MOVE;
    if (!d) return out;

    // Discovered checks.
    int k = Lsb(Kings(p) & own);
    if (d & Bit(k)) out = AddMoves(out, KING, k, kingAttacks[k] & empty);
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
    if (checkers & (checkers - 1)) {
        uint64_t u = 0;
        for (uint64_t c = checkers; c; c &= c - 1) u |= between[k][Lsb(c)];
        out = AddMoves(out, KING, k, kingAttacks[k] & empty & ~u);
        return AddCaptures(out, p, KING, k, kingAttacks[k] & opp);
    }
    int c = Lsb(checkers);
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
    uint64_t single = (pawns << 8) & empty & ~RANK_8;
    out = AddPawnPushes(out, single & line, 8);
    out = AddPawnPushes(out, (single << 8) & empty & RANK_4 & line, 16);
    out = AddEnPassant(out, p);
    for (uint64_t b = pawns & ~RANK_7 & pawnAttacksDown[c]; b; b &= b - 1)
        out = AddCaptures(out, p, PAWN, Lsb(b), checkers);
    for (uint64_t b = pawns & RANK_7 & (line >> 8); b; b &= b - 1)
        out = AddPromotions(out, KIND_PROMOTION, Lsb(b), Lsb(b) + 8);
    for (uint64_t b = pawns & RANK_7 & pawnAttacksDown[c]; b; b &= b - 1)
        out = AddPromotions(out, KIND_CAPTURE_PROMOTION, Lsb(b), c);
    return out;
}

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
        ~0ULL, pawnAttacksDown[ek], knightAttacks[ek], bishop, rook, bishop | rook, 0, ~0ULL};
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
    static constexpr int DESTINATION[2] = {C1 ^ 56, G1 ^ 56};
    for (int i = 0; i < 2; i++) {
        const int sq = DESTINATION[i];
        cs->castleAttacked[i] = AttackersOf(p, Side::OWN, sq, occ, own) != 0;
        cs->castleLines[i] = __builtin_bswap64(QueenAttacks(sq, occ) | knightAttacks[sq] | kingAttacks[sq] |
                                               pawnAttacksDown[sq]);
    }
}

// NoPins: p's side is known to have no pinned man.
// With cs (its parent's, for the parent's move `touched`, turned), a castling
// destination whose lines the move does not touch is attacked as cs has it.
template <bool OutOfCheck, bool NoPins>
static int Count(const Position& p, const CheckSquares* cs = nullptr, uint64_t touched = 0) {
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
            return cs && !(cs->castleLines[i] & touched) ? cs->castleAttacked[i] : Attacked(p, sq);
        };
        n += (p.castle & CASTLE_OWN_LONG) && !(occ & LONG_CASTLE_EMPTY) && (safe & Bit(D1)) &&
             !attacked(0, C1);
        n += (p.castle & CASTLE_OWN_SHORT) && !(occ & SHORT_CASTLE_EMPTY) && (safe & Bit(F1)) &&
             !attacked(1, G1);
    } else if (!checkers && (p.castle & CASTLE_OWN)) {
        n += CanCastleLong(p) + CanCastleShort(p);
    }
    return n;
}

int CountLegal(const Position& p) { return Count<false, false>(p); }

int CountLegalOutOfCheck(const Position& p) { return Count<true, false>(p); }

int CountLegalOutOfCheckUnpinned(const Position& p) { return Count<true, true>(p); }

int CountLegalOutOfCheckUnpinned(const Position& q, const CheckSquares& parent, Move m) {
    return Count<true, true>(q, &parent, __builtin_bswap64(Bit(MoveFrom(m)) | Bit(MoveTo(m))));
}
