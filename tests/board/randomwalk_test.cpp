// Random games through many positions, checking that the generators, the
// legality test, the move counter, the keys and the FEN texts agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/count.h"
#include "board/keys.h"
#include "board_helpers.h"

static uint64_t rng = 0x243F6A8885A308D3ULL;
static uint64_t Next() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
}

static std::multiset<Move> Words(const MoveEntry* first, const MoveEntry* last) {
    std::multiset<Move> out;
    for (const MoveEntry* e = first; e < last; e++) out.insert(e->move);
    return out;
}

// Whether the mover's king stands attacked in the successor q (seen from its side).
static bool MoverInCheck(const Position& q) {
    Position back = q;
    FlipBoard(back);
    return Checkers(back) != 0;
}

static void CheckPosition(const Position& p) {
    ASSERT_EQ(p.key, FullKey(p));
    MoveEntry all[MAX_MOVES], caps[MAX_MOVES], legal[MAX_MOVES];
    MoveEntry* endAll = GenerateAll(p, all);
    MoveEntry* endCaps = GenerateCaptures(p, caps);
    MoveEntry* endQuiets = GenerateQuiets(p, endCaps);
    ASSERT_TRUE(std::equal(all, endAll, caps, endQuiets,
                           [](const MoveEntry& a, const MoveEntry& b) { return a.move == b.move; }));
    MoveEntry* endLegal = GenerateLegal(p, legal);
    ASSERT_EQ(CountLegal(p), endLegal - legal);
    if (!Checkers(p)) {
        ASSERT_EQ(CountLegalOutOfCheck(p), endLegal - legal);
    }
    // Out of check only the pinned men's, the king's and en passant's moves need the full test.
    const uint64_t pinned = Checkers(p) ? ~0ULL : PinnedMen(p);
    CheckSquares checks;
    TakeCheckSquares(p, &checks);

    // The legality test against the successor itself; text round trips.
    static Position line[2];
    int legalCount = 0;
    for (MoveEntry* e = all; e < endAll; e++) {
        line[0] = p;
        line[0].historyPlies = 0;  // a copy without its history
        Position* q = MakeMove(line, e->move);
        ASSERT_EQ(MoveIsIllegal(p, e->move), MoverInCheck(*q)) << Text(p, e->move);
        ASSERT_EQ(MoveIsIllegal(p, e->move, pinned), MoverInCheck(*q)) << Text(p, e->move);
        if ((FreeMovers(p) & Bit(MoveFrom(e->move))) && MoveKind(e->move) != KIND_EN_PASSANT) {
            ASSERT_FALSE(MoverInCheck(*q)) << Text(p, e->move);
        }
        ASSERT_EQ(q->key, FullKey(*q)) << Text(p, e->move);
        ASSERT_EQ(KeysAfter(p, e->move).key, q->key) << Text(p, e->move);
        ASSERT_EQ(q->pawnKey, PawnKey(*q)) << Text(p, e->move);
        ASSERT_EQ(KeysAfter(p, e->move).pawnKey, q->pawnKey) << Text(p, e->move);
        // The board-only successor of perft's last ply: the same board.
        static Position boardOnly[2];
        boardOnly[0] = p;
        const Position* b = MakeBoardMove(boardOnly, e->move);
        ASSERT_TRUE(b->stm == q->stm && b->typeBit0 == q->typeBit0 && b->typeBit1 == q->typeBit1 &&
                    b->typeBit2 == q->typeBit2 && b->castle == q->castle && b->epFile == q->epFile &&
                    b->rule50 == q->rule50 && b->blackToMove == q->blackToMove)
            << Text(p, e->move);
        // Perft's last ply skips the checker search where this says no check,
        // and the pin search where it says no pin.
        if (!MoveIsIllegal(p, e->move) && !MayGiveCheck(checks, e->move)) {
            ASSERT_EQ(Checkers(*q), 0u) << Text(p, e->move);
            if (LeavesNoPin(checks, e->move)) {
                ASSERT_EQ(FreeMovers(*q), q->stm & ~Kings(*q)) << Text(p, e->move);
                ASSERT_EQ(CountLegalOutOfCheckUnpinned(*q), CountLegal(*q)) << Text(p, e->move);
                ASSERT_EQ(CountLegalOutOfCheckUnpinned(*q, checks, e->move), CountLegal(*q))
                    << Text(p, e->move);
            }
        }
        if (IsQuiet(e->move)) {
            ASSERT_EQ(QuietGivesCheck(p, e->move), Checkers(*q) != 0) << Text(p, e->move);
        }
        ASSERT_EQ(TextToMove(p, Text(p, e->move).c_str()), e->move);
        bool inCaptures = e < all + (endCaps - caps);
        ASSERT_EQ(inCaptures, IsCapture(e->move) || MoveKind(e->move) == KIND_PROMOTION) << Text(p, e->move);
        ASSERT_EQ(!inCaptures, IsQuiet(e->move)) << Text(p, e->move);
        legalCount += !MoveIsIllegal(p, e->move);
    }
    ASSERT_EQ(legalCount, endLegal - legal);

    // Evasions hold every legal move when in check.
    uint64_t checkers = Checkers(p);
    if (checkers) {
        MoveEntry ev[MAX_MOVES];
        MoveEntry* endEv = GenerateEvasions(p, checkers, ev);
        std::multiset<Move> legalEvasions;
        for (MoveEntry* e = ev; e < endEv; e++)
            if (!MoveIsIllegal(p, e->move)) legalEvasions.insert(e->move);
        ASSERT_EQ(legalEvasions, Words(legal, endLegal));
    } else {
        // Quiet checks are quiet moves, and every direct check by a piece
        // that does not move away from the king along its line is among them.
        MoveEntry qc[MAX_MOVES];
        MoveEntry* endQc = GenerateQuietChecks(p, qc);
        std::multiset<Move> quiets = Words(endCaps, endQuiets);
        std::set<Move> listed;
        for (MoveEntry* e = qc; e < endQc; e++) {
            ASSERT_TRUE(quiets.count(e->move)) << Text(p, e->move);
            listed.insert(e->move);
        }
        int ek = Lsb(Kings(p) & ~p.stm);
        for (MoveEntry* e = endCaps; e < endQuiets; e++) {
            Move m = e->move;
            int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m);
            if (kind == KING || MoveIsIllegal(p, m) || (between[to][ek] & Bit(from))) continue;
            line[0] = p;
            line[0].historyPlies = 0;
            Position* q = MakeMove(line, m);
            // The moved man (the rook when castling), as the opponent sees its square.
            uint64_t direct = Checkers(*q) & Bit(kind == KIND_SHORT_CASTLE  ? F8
                                                 : kind == KIND_LONG_CASTLE ? D8
                                                                            : TurnSquare(to));
            if (direct) {
                ASSERT_TRUE(listed.count(m)) << Text(p, m);
            }
        }
    }
}

TEST(RandomWalk, GeneratorsLegalityKeysAndTextsAgree) {
    static const char* STARTS[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
        "kn6/nn6/8/3QQQQQ/QQQQQQQQ/2QQ4/8/7K w - - 0 1",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
    };
    static PositionStack st;
    int positions = 0;
    for (int game = 0; game < 60; game++) {
        st.current = NewGame(st);
        ASSERT_EQ(ParseFen(st, STARTS[game % 7], nullptr), 1);
        for (int ply = 0; ply < 160; ply++) {
            const Position& p = *st.current;
            CheckPosition(p);
            if (HasFatalFailure()) return;
            positions++;

            // The FEN text gives the same position back.
            char fen[100];
            WriteFen(p, fen);
            static PositionStack copy;
            copy.current = NewGame(copy);
            ASSERT_EQ(ParseFen(copy, fen, nullptr), 1) << fen;
            ASSERT_TRUE(SamePosition(p, *copy.current)) << fen;

            MoveEntry legal[MAX_MOVES];
            MoveEntry* end = GenerateLegal(p, legal);
            if (end == legal || p.rule50 > 100) break;
            Move m = legal[Next() % uint64_t(end - legal)].move;
            ASSERT_EQ(MakeUserMove(st, m), 1);
        }
    }
    EXPECT_GT(positions, 5000);
}
