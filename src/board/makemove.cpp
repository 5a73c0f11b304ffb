#include "board/makemove.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/keys.h"
#include "board/movegen.h"

// Castling rights kept when a man leaves or reaches a square: a right is lost
// when its king or rook leaves its square or the rook is taken there. While a
// right stands its king and rook hold their squares, so only they can leave
// them and only a capture can reach them: one table serves both squares of
// every move.
struct CastleKeep {
    uint8_t at[64];
    constexpr CastleKeep() : at() {
        for (int sq = 0; sq < 64; sq++) at[sq] = CASTLE_ALL;
        at[E1] = CASTLE_OPP;
        at[A1] = CASTLE_ALL & ~CASTLE_OWN_LONG;
        at[H1] = CASTLE_ALL & ~CASTLE_OWN_SHORT;
        at[A8] = CASTLE_ALL & ~CASTLE_OPP_LONG;
        at[H8] = CASTLE_ALL & ~CASTLE_OPP_SHORT;
    }
};
static constexpr CastleKeep CASTLE_KEEP;

// For each piece code, all ones in the type planes whose bit the code sets.
struct PlaneMasks {
    uint64_t b0, b1, b2;
};
static constexpr PlaneMasks PIECE_PLANES[8] = {{0, 0, 0},         {~0ULL, 0, 0},        {0, ~0ULL, 0},
                                               {~0ULL, ~0ULL, 0}, {0, 0, ~0ULL},        {~0ULL, 0, ~0ULL},
                                               {0, ~0ULL, ~0ULL}, {~0ULL, ~0ULL, ~0ULL}};

// The rights left after a move from `from` to `to`.
static inline uint8_t CastleAfter(uint8_t castle, int from, int to) {
    return castle & CASTLE_KEEP.at[from] & CASTLE_KEEP.at[to];
}

// True when q, made from p, is sound with a key as exact as p's. The console's
// "inv" turns the board without touching the key, and the moves keep that offset.
[[maybe_unused]] static bool SuccessorIsSound(const Position& p, const Position& q) {
    Position r = q;
    r.key ^= p.key ^ FullKey(p);
    r.pawnKey ^= p.pawnKey ^ PawnKey(p);
    return PositionIsSound(r);
}

// Writes the fields every successor shares: the planes turned to the
// opponent, the castling rights, en passant, the counters and the side; with
// Full the keys given, without them p's keys.
template <bool Full>
static inline void WriteSuccessor(const Position* p, Position* q, uint64_t stm, uint64_t b0, uint64_t b1,
                                  uint64_t b2, uint8_t castle, uint8_t epFile, uint8_t rule50, uint64_t k,
                                  uint64_t pk) {
    TurnPlanes(*q, stm, b0, b1, b2);
    // The four bytes castle, epFile, rule50 and repeats (0) in one store: the
    // compiler merges byte stores into wider ones, and a wide load of bytes
    // stored one by one waits for them to reach the cache.
    const uint8_t turned = TurnCastle(castle);
    const uint32_t word = std::endian::native == std::endian::little
                              ? uint32_t(turned) | uint32_t(epFile) << 8 | uint32_t(rule50) << 16
                              : uint32_t(turned) << 24 | uint32_t(epFile) << 16 | uint32_t(rule50) << 8;
    static_assert(offsetof(Position, epFile) == offsetof(Position, castle) + 1 &&
                  offsetof(Position, rule50) == offsetof(Position, castle) + 2 &&
                  offsetof(Position, repeats) == offsetof(Position, castle) + 3);
    std::memcpy(&q->castle, &word, 4);
    q->blackToMove = p->blackToMove ^ 1;
    q->key = Full ? k ^ keyCastle[turned] : p->key;
    q->pawnKey = Full ? pk : p->pawnKey;
    q->historyPlies = p->historyPlies + 1;
}

// Counts the earlier occurrences of q's board: every second record back
// within the fifty-move stretch, never below the line's first record.
static inline void CountRepeats(Position* q) {
    uint32_t limit = q->rule50 < q->historyPlies ? q->rule50 : q->historyPlies;
    for (uint32_t d = 2; d <= limit; d += 2) {
        const Position* r = q - d;
        if (r->stm == q->stm && r->typeBit0 == q->typeBit0 && r->typeBit1 == q->typeBit1 &&
            r->typeBit2 == q->typeBit2) {
            q->repeats = uint8_t(r->repeats + 1);
            break;
        }
    }
}

// Make for promotions, castling, en passant and words that are no move.
template <bool Full>
[[gnu::noinline]] static Position* MakeRare(Position* p, Move m) {
    Position* q = p + 1;
    int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m);
    uint64_t fromTo = Bit(from) | Bit(to);
    uint64_t stm = p->stm, b0 = p->typeBit0, b1 = p->typeBit1, b2 = p->typeBit2;
    uint8_t castle = p->castle;
    const uint64_t(*own)[64] = keyPiece + 8 * p->blackToMove;
    const uint64_t(*opp)[64] = keyPiece + 8 * (p->blackToMove ^ 1);
    uint64_t k = p->key ^ keyCastle[castle];
    // The pawn key: the pawn terms of the key and the side.
    uint64_t pk = p->pawnKey ^ keySide[0];
    bool reversible = false;

    switch (kind) {
        case KIND_PROMOTION:
        case KIND_CAPTURE_PROMOTION: {
            int promo = MovePromo(m);
            // A promotion to no piece, or to a king, is not a move word.
            if (promo < KNIGHT || promo > QUEEN) {
                *q = *p;
                return q;
            }
            uint64_t toBit = Bit(to);
            if (kind == KIND_CAPTURE_PROMOTION) {
                k ^= opp[PieceAt(*p, to)][TurnSquare(to)];
                b0 &= ~toBit, b1 &= ~toBit, b2 &= ~toBit;
                castle = CastleAfter(castle, from, to);
            }
            stm ^= fromTo;
            b0 &= ~Bit(from);
            TogglePiece(b0, b1, b2, promo, toBit);
            k ^= own[PAWN][from] ^ own[promo][to];
            pk ^= own[PAWN][from];  // no pawn stands on the last rank to be taken
            break;
        }
        case KIND_SHORT_CASTLE:
        case KIND_LONG_CASTLE: {
            // The king leaves e1, the rook its corner; each lands beside the other.
            const bool isShort = kind == KIND_SHORT_CASTLE;
            const int kingTo = isShort ? G1 : C1, rookFrom = isShort ? H1 : A1, rookTo = isShort ? F1 : D1;
            ToggleCastling(stm, b0, b1, b2, isShort ? SHORT_CASTLE_KING : LONG_CASTLE_KING,
                           isShort ? SHORT_CASTLE_ROOK : LONG_CASTLE_ROOK);
            castle &= CASTLE_OPP;
            k ^= own[KING][E1] ^ own[KING][kingTo] ^ own[ROOK][rookFrom] ^ own[ROOK][rookTo];
            reversible = true;
            break;
        }
        case KIND_EN_PASSANT:
            stm ^= fromTo;
            TogglePiece(b0, b1, b2, PAWN, fromTo);
            b0 &= ~Bit(to - 8);
            k ^= own[PAWN][from] ^ own[PAWN][to] ^ opp[PAWN][TurnSquare(to - 8)];
            pk ^= own[PAWN][from] ^ own[PAWN][to] ^ opp[PAWN][TurnSquare(to - 8)];
            break;
        default:
            // Not a move word: an unchanged copy, still the same side to move.
            *q = *p;
            return q;
    }
    k ^= keySide[0] ^ keyEnPassant[p->epFile];
    const uint8_t rule50 = reversible ? uint8_t(p->rule50 + 1) : 0;
    WriteSuccessor<Full>(p, q, stm, b0, b1, b2, castle, NO_EP_FILE, rule50, k, pk);
    if (Full && reversible) CountRepeats(q);
    if constexpr (Full) assert(SuccessorIsSound(*p, *q));
    return q;
}

// The successor of *p after m in p + 1; with Full also its keys, its
// repetition count and the node count. Out of line: inlined into the search
// it made the search slower.
template <bool Full>
[[gnu::noinline]] HOT_CALL static Position* Make(Position* p, Move m) {
    // Every caller hands a move of the generators or one it has checked.
    assert(MoveIsPseudoLegal(*p, m));
    if constexpr (Full) CountNode();
    const int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m);
    // A plain move or a capture of the man with this code; the rest apart.
    const int piece = kind & ~KIND_CAPTURE;
    if (unsigned(piece - PAWN) > unsigned(KING - PAWN)) return MakeRare<Full>(p, m);
    Position* q = p + 1;

    // The man taken (EMPTY for a plain move) leaves the planes, the mover
    // leaves from and reaches to.
    const uint64_t toBit = Bit(to), fromTo = Bit(from) | toBit;
    const int victim = PieceAt(*p, to);
    const uint64_t stm = p->stm ^ fromTo;
    uint64_t b0 = p->typeBit0 & ~toBit, b1 = p->typeBit1 & ~toBit, b2 = p->typeBit2 & ~toBit;
    const PlaneMasks& planes = PIECE_PLANES[piece];
    b0 ^= fromTo & planes.b0, b1 ^= fromTo & planes.b1, b2 ^= fromTo & planes.b2;

    const uint8_t castle = CastleAfter(p->castle, from, to);
    const bool doubleStep = kind == KIND_PAWN && to - from == 16;
    const uint8_t epFile = doubleStep ? uint8_t(to & 7) : NO_EP_FILE;
    // Plain moves of pieces are the reversible ones.
    const bool reversible = unsigned(kind - KNIGHT) <= unsigned(KING - KNIGHT);
    const uint8_t rule50 = reversible ? uint8_t(p->rule50 + 1) : 0;

    uint64_t k = 0, pk = 0;
    if constexpr (Full) {
        const uint64_t(*own)[64] = keyPiece + 8 * p->blackToMove;
        const uint64_t(*opp)[64] = keyPiece + 8 * (p->blackToMove ^ 1);
        // The EMPTY rows of the key table are 0.
        const uint64_t moved = own[piece][from] ^ own[piece][to], taken = opp[victim][TurnSquare(to)];
        k = p->key ^ moved ^ taken ^ keySide[0] ^ keyCastle[p->castle] ^ keyEnPassant[p->epFile] ^
            keyEnPassant[epFile];
        pk = p->pawnKey ^ keySide[0] ^ (piece == PAWN ? moved : 0) ^ (victim == PAWN ? taken : 0);
    }
    WriteSuccessor<Full>(p, q, stm, b0, b1, b2, castle, epFile, rule50, k, pk);
    if (Full && reversible) CountRepeats(q);
    if constexpr (Full) assert(SuccessorIsSound(*p, *q));
    return q;
}

Position* MakeMove(Position* p, Move m) { return Make<true>(p, m); }

Position* MakeBoardMove(Position* p, Move m) { return Make<false>(p, m); }

KeysOf KeysAfter(const Position& p, Move m) {
    // Any word is read safely: a table move of another position may come here.
    const int kind = MoveKind(m), from = MoveFrom(m) & 63, to = MoveTo(m) & 63;
    const uint64_t(*own)[64] = keyPiece + 8 * p.blackToMove;
    const uint64_t(*opp)[64] = keyPiece + 8 * (p.blackToMove ^ 1);
    uint8_t castle = p.castle;
    uint64_t k, pk = 0;  // the pieces' terms of the key and the pawns' of the pawn key
    switch (kind) {
        case KIND_PROMOTION:
        case KIND_CAPTURE_PROMOTION: {
            const int promo = MovePromo(m);
            if (promo < KNIGHT || promo > QUEEN) return KeysOf{p.key, p.pawnKey};
            k = own[PAWN][from] ^ own[promo][to];
            pk = own[PAWN][from];  // no pawn stands on the last rank to be taken
            if (kind == KIND_CAPTURE_PROMOTION) {
                k ^= opp[PieceAt(p, to)][TurnSquare(to)];
                castle = CastleAfter(castle, from, to);
            }
            break;
        }
        case KIND_SHORT_CASTLE:
            k = own[KING][E1] ^ own[KING][G1] ^ own[ROOK][H1] ^ own[ROOK][F1];
            castle &= CASTLE_OPP;
            break;
        case KIND_LONG_CASTLE:
            k = own[KING][E1] ^ own[KING][C1] ^ own[ROOK][A1] ^ own[ROOK][D1];
            castle &= CASTLE_OPP;
            break;
        case KIND_EN_PASSANT:
            k = pk = own[PAWN][from] ^ own[PAWN][to] ^ opp[PAWN][TurnSquare((to - 8) & 63)];
            break;
        default: {
            // A plain move or a capture: the piece code, with KIND_CAPTURE for a capture.
            const int piece = kind & ~KIND_CAPTURE;
            if (kind > KIND_CAPTURE + KING || piece < PAWN || piece > KING) return KeysOf{p.key, p.pawnKey};
            k = own[piece][from] ^ own[piece][to];
            if (piece == PAWN) pk = k;
            if (kind & KIND_CAPTURE) {
                const int victim = PieceAt(p, to);
                const uint64_t taken = opp[victim][TurnSquare(to)];
                k ^= taken;
                if (victim == PAWN) pk ^= taken;
            }
            castle = CastleAfter(castle, from, to);
        }
    }
    k ^= p.key ^ keySide[0] ^ keyEnPassant[p.epFile] ^ keyCastle[p.castle] ^ keyCastle[TurnCastle(castle)];
    if (kind == KIND_PAWN && to - from == 16) k ^= keyEnPassant[to & 7];
    return KeysOf{k, p.pawnKey ^ keySide[0] ^ pk};
}

uint64_t NullKeyAfter(const Position& p) {
    return p.key ^ keyEnPassant[p.epFile] ^ keySide[0] ^ keyCastle[p.castle] ^
           keyCastle[TurnCastle(p.castle)];
}

Position* MakeNullMove(Position* p) {
    CountNode();
    Position* q = p + 1;
    *q = *p;
    FlipBoard(*q);
    q->epFile = NO_EP_FILE;
    q->rule50 = 0;
    q->repeats = 0;
    q->historyPlies = p->historyPlies + 1;
    q->key = NullKeyAfter(*p);
    q->pawnKey = p->pawnKey ^ keySide[0];
    assert(SuccessorIsSound(*p, *q));
    return q;
}

uint64_t KingAttackersAfter(const Position& p, Move m) {
    int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m);
    uint64_t opp = Opponent(p) & ~Bit(to);
    uint64_t occ = (Occupancy(p) & ~Bit(from)) | Bit(to);
    int sq;
    if ((kind & ~KIND_CAPTURE) == KING || kind == KIND_SHORT_CASTLE || kind == KIND_LONG_CASTLE) {
        sq = to;
    } else {
        sq = Lsb(Kings(p) & p.stm);
        if (kind == KIND_EN_PASSANT) {
            opp &= ~Bit(to - 8);
            occ &= ~Bit(to - 8);
        }
    }
    return AttackersOf(p, Side::OPPONENT, sq, occ, opp);
}

uint64_t PinnedMen(const Position& p) {
    const uint64_t own = p.stm, occ = Occupancy(p), opp = occ ^ own;
    const int k = Lsb(Kings(p) & own);
    // The enemy sliders that would see the king through the own men alone.
    uint64_t snipers =
        (RookAttacks(k, opp) & RookLiners(p) & opp) | (BishopAttacks(k, opp) & BishopLiners(p) & opp);
    uint64_t pinned = 0;
    for (; snipers; snipers &= snipers - 1) {
        const uint64_t men = between[k][Lsb(snipers)] & occ;
        if (!(men & (men - 1))) pinned |= men & own;
    }
    return pinned;
}

MoveEntry* GenerateLegal(const Position& p, MoveEntry* out) {
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateAll(p, list);
    for (MoveEntry* e = list; e < end; e++)
        if (!MoveIsIllegal(p, e->move)) (out++)->move = e->move;
    return out;
}

bool IsLegalMove(const Position& p, Move m) {
    if (!m) return false;
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateAll(p, list);
    for (MoveEntry* e = list; e < end; e++)
        if (e->move == m) return !MoveIsIllegal(p, m);
    return false;
}

int MakeUserMove(PositionStack& st, Move m) {
    if (!GameHasRoom(st)) return 0;
    if (!IsLegalMove(*st.current, m)) return 0;
    MakeMove(st.current, m);
    st.current++;
    return 1;
}
