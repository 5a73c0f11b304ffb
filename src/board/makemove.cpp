#include "board/makemove.h"

#include <cassert>

#include "board/keys.h"
#include "board/movegen.h"

// Castling rights kept when an own rook leaves a square (a1 and h1) and when a
// capture lands on a square (the opponent's rook squares a8 and h8).
struct CastleKeep {
    uint8_t leave[64], land[64];
    constexpr CastleKeep() : leave(), land() {
        for (int sq = 0; sq < 64; sq++) leave[sq] = land[sq] = CASTLE_ALL;
        leave[A1] = CASTLE_ALL & ~CASTLE_OWN_LONG;
        leave[H1] = CASTLE_ALL & ~CASTLE_OWN_SHORT;
        land[A8] = CASTLE_ALL & ~CASTLE_OPP_LONG;
        land[H8] = CASTLE_ALL & ~CASTLE_OPP_SHORT;
    }
};
static constexpr CastleKeep CASTLE_KEEP;

// True when q, made from p, is sound with a key as exact as p's. The console's
// "inv" turns the board without touching the key, and the moves keep that offset.
[[maybe_unused]] static bool SuccessorIsSound(const Position& p, const Position& q) {
    Position r = q;
    r.key ^= p.key ^ FullKey(p);
    r.pawnKey ^= p.pawnKey ^ PawnKey(p);
    return PositionIsSound(r);
}

// The successor of *p after m in p + 1; with Full also its keys, its
// repetition count and the node count.
template <bool Full>
static inline Position* Make(Position* p, Move m) {
    // Every caller hands a move of the generators or one it has checked.
    assert(MoveIsPseudoLegal(*p, m));
    if constexpr (Full) CountNode();
    Position* q = p + 1;
    *q = *p;
    q->repeats = 0;
    q->historyPlies = p->historyPlies + 1;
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
        case KIND_PAWN:
            stm ^= fromTo;
            TogglePiece(b0, b1, b2, PAWN, fromTo);
            k ^= own[PAWN][from] ^ own[PAWN][to];
            pk ^= own[PAWN][from] ^ own[PAWN][to];
            break;
        case KNIGHT:
        case BISHOP:
        case QUEEN:
            stm ^= fromTo;
            TogglePiece(b0, b1, b2, kind, fromTo);
            k ^= own[kind][from] ^ own[kind][to];
            reversible = true;
            break;
        case ROOK:
            stm ^= fromTo;
            TogglePiece(b0, b1, b2, ROOK, fromTo);
            castle &= CASTLE_KEEP.leave[from];
            k ^= own[ROOK][from] ^ own[ROOK][to];
            reversible = true;
            break;
        case KING:
            stm ^= fromTo;
            TogglePiece(b0, b1, b2, KING, fromTo);
            castle &= CASTLE_OPP;
            k ^= own[KING][from] ^ own[KING][to];
            reversible = true;
            break;
        case KIND_CAPTURE + PAWN:
        case KIND_CAPTURE + KNIGHT:
        case KIND_CAPTURE + BISHOP:
        case KIND_CAPTURE + ROOK:
        case KIND_CAPTURE + QUEEN:
        case KIND_CAPTURE + KING: {
            int piece = kind - KIND_CAPTURE;
            int victim = PieceAt(*p, to);
            uint64_t toBit = Bit(to);
            b0 &= ~toBit, b1 &= ~toBit, b2 &= ~toBit;
            TogglePiece(b0, b1, b2, piece, fromTo);
            stm ^= fromTo;
            if (piece == ROOK) castle &= CASTLE_KEEP.leave[from];
            if (piece == KING) castle &= CASTLE_OPP;
            castle &= CASTLE_KEEP.land[to];
            k ^= opp[victim][TurnSquare(to)] ^ own[piece][from] ^ own[piece][to];
            if (victim == PAWN) pk ^= opp[PAWN][TurnSquare(to)];
            if (piece == PAWN) pk ^= own[PAWN][from] ^ own[PAWN][to];
            break;
        }
        case KIND_PROMOTION:
        case KIND_CAPTURE_PROMOTION: {
            int promo = MovePromo(m);
            // A promotion to no piece, or to a king, is not a move word.
            if (promo < KNIGHT || promo > QUEEN) return q;
            uint64_t toBit = Bit(to);
            if (kind == KIND_CAPTURE_PROMOTION) {
                k ^= opp[PieceAt(*p, to)][TurnSquare(to)];
                b0 &= ~toBit, b1 &= ~toBit, b2 &= ~toBit;
                castle &= CASTLE_KEEP.land[to];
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
            return q;
    }

    // Side, en passant and the fifty-move counter.
    k ^= keySide[0] ^ keyEnPassant[p->epFile];
    q->epFile = NO_EP_FILE;
    if (kind == KIND_PAWN && to - from == 16) {
        q->epFile = uint8_t(to & 7);
        k ^= keyEnPassant[to & 7];
    }
    q->rule50 = reversible ? uint8_t(p->rule50 + 1) : 0;

    // The successor as the opponent sees it.
    TurnPlanes(*q, stm, b0, b1, b2);
    q->castle = TurnCastle(castle);
    q->blackToMove = p->blackToMove ^ 1;
    if constexpr (Full) {
        q->key = k ^ keyCastle[q->castle];
        q->pawnKey = pk;
    }

    // Repetitions: only after a reversible move, every second record back
    // within the fifty-move stretch, and never below the line's first record.
    if (Full && reversible) {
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
    if constexpr (Full) assert(SuccessorIsSound(*p, *q));
    return q;
}

Position* MakeMove(Position* p, Move m) { return Make<true>(p, m); }

Position* MakeBoardMove(Position* p, Move m) { return Make<false>(p, m); }

uint64_t KeyAfter(const Position& p, Move m) {
    // Any word is read safely: a table move of another position may come here.
    const int kind = MoveKind(m), from = MoveFrom(m) & 63, to = MoveTo(m) & 63;
    const uint64_t(*own)[64] = keyPiece + 8 * p.blackToMove;
    const uint64_t(*opp)[64] = keyPiece + 8 * (p.blackToMove ^ 1);
    uint8_t castle = p.castle;
    uint64_t k;
    switch (kind) {
        case KIND_PROMOTION:
        case KIND_CAPTURE_PROMOTION: {
            const int promo = MovePromo(m);
            if (promo < KNIGHT || promo > QUEEN) return p.key;
            k = own[PAWN][from] ^ own[promo][to];
            if (kind == KIND_CAPTURE_PROMOTION) {
                k ^= opp[PieceAt(p, to)][TurnSquare(to)];
                castle &= CASTLE_KEEP.land[to];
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
            k = own[PAWN][from] ^ own[PAWN][to] ^ opp[PAWN][TurnSquare((to - 8) & 63)];
            break;
        default: {
            // A plain move or a capture: the piece code, with KIND_CAPTURE for a capture.
            const int piece = kind & ~KIND_CAPTURE;
            if (kind > KIND_CAPTURE + KING || piece < PAWN || piece > KING) return p.key;
            k = own[piece][from] ^ own[piece][to];
            if (piece == ROOK) castle &= CASTLE_KEEP.leave[from];
            if (piece == KING) castle &= CASTLE_OPP;
            if (kind & KIND_CAPTURE) {
                k ^= opp[PieceAt(p, to)][TurnSquare(to)];
                castle &= CASTLE_KEEP.land[to];
            }
        }
    }
    k ^= p.key ^ keySide[0] ^ keyEnPassant[p.epFile] ^ keyCastle[p.castle] ^ keyCastle[TurnCastle(castle)];
    if (kind == KIND_PAWN && to - from == 16) k ^= keyEnPassant[to & 7];
    return k;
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
    q->key = p->key ^ keyEnPassant[p->epFile] ^ keySide[0] ^ keyCastle[p->castle] ^ keyCastle[q->castle];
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
    return AttackersOf(p, sq, occ, opp);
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
