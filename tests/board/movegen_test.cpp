#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board_helpers.h"

using Strings = std::vector<std::string>;

static Strings Gen(const Position& p, MoveEntry* (*gen)(const Position&, MoveEntry*)) {
    MoveEntry list[MAX_MOVES];
    return Texts(p, list, gen(p, list));
}

static Strings Evasions(const Position& p) {
    MoveEntry list[MAX_MOVES];
    return Texts(p, list, GenerateEvasions(p, Checkers(p), list));
}

static bool Has(const Strings& s, const char* text) { return std::find(s.begin(), s.end(), text) != s.end(); }

TEST(MoveGen, StartPositionOrder) {
    Game g;
    EXPECT_TRUE(Gen(g.Now(), GenerateCaptures).empty());
    Strings expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3",
                        "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
    EXPECT_EQ(Gen(g.Now(), GenerateQuiets), expected);
    EXPECT_EQ(Gen(g.Now(), GenerateAll), expected);
    EXPECT_EQ(LegalTexts(g.Now()), expected);
}

TEST(MoveGen, QuietGroupsComeInPieceOrder) {
    // King, queens, rooks, bishops, knights, pawn steps, double steps; squares ascending.
    Game g("4k3/8/8/8/8/8/3P4/RN1QK1BR w KQ - 0 1");
    Strings expected = {"e1f1", "e1e2", "e1f2", "d1c1", "d1c2", "d1e2", "d1b3", "d1f3", "d1a4",
                        "d1g4", "d1h5", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8",
                        "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "g1f2", "g1h2",
                        "g1e3", "g1d4", "g1c5", "g1b6", "g1a7", "b1a3", "b1c3", "d2d3", "d2d4"};
    EXPECT_EQ(Gen(g.Now(), GenerateQuiets), expected);
}

TEST(MoveGen, CapturesInOrderWithKeys) {
    // Queen, bishop, capturing then advancing promotions of every rank-7 pawn, en passant last.
    Game g("1r2k3/P1P5/8/3pP3/2n5/1Q6/8/R3KB2 w - d6 0 1");
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateCaptures(g.Now(), list);
    Strings expected = {"b3c4",  "b3b8",  "f1c4",  "a7b8q", "a7b8r", "a7b8b", "a7b8n",
                        "c7b8q", "c7b8r", "c7b8b", "c7b8n", "a7a8q", "a7a8r", "a7a8b",
                        "a7a8n", "c7c8q", "c7c8r", "c7c8b", "c7c8n", "e5d6"};
    EXPECT_EQ(Texts(g.Now(), list, end), expected);
    std::vector<uint16_t> info;
    for (MoveEntry* e = list; e < end; e++) info.push_back(e->info);
    std::vector<uint16_t> keys = {33,     65, 35,     85,     0xFFFF, 0xFFFE, 0xFFFD, 85,     0xFFFF, 0xFFFE,
                                  0xFFFD, 85, 0xFFFF, 0xFFFE, 0xFFFD, 85,     0xFFFF, 0xFFFE, 0xFFFD, 21};
    EXPECT_EQ(info, keys);
    EXPECT_EQ(MoveKind(list[0].move), 13);
    EXPECT_EQ(MoveKind(list[3].move), KIND_CAPTURE_PROMOTION);
    EXPECT_EQ(MoveKind(list[11].move), KIND_PROMOTION);
    EXPECT_EQ(list[19].move, 0x002B2429u);
}

TEST(MoveGen, CaptureKeysByVictimAndAttacker) {
    Game g("4k3/8/8/3q4/4P3/8/3p4/4K3 w - - 0 1");
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateCaptures(g.Now(), list);
    ASSERT_EQ(end - list, 2);
    EXPECT_EQ(Text(g.Now(), list[0].move), "e1d2");
    EXPECT_EQ(list[0].info, 16);  // a king takes a pawn
    EXPECT_EQ(Text(g.Now(), list[1].move), "e4d5");
    EXPECT_EQ(list[1].info, 85);  // a pawn takes a queen
}

TEST(MoveGen, CastlingNeedsEmptyAndSafeSquares) {
    struct Case {
        const char* fen;
        bool shortCastle, longCastle;
    };
    static const Case CASES[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1", false, true},  // f1 attacked
        {"4k3/8/8/8/8/8/6b1/R3K2R w KQ - 0 1", false, true},  // f1 and h1 attacked
        {"4k3/8/8/8/8/8/p7/R3K2R w KQ - 0 1", true, true},    // only b1 attacked
        {"4k3/8/8/8/8/8/1p6/R3K2R w KQ - 0 1", true, false},  // c1 attacked
        {"4k3/8/8/8/8/8/5n2/R3K2R w KQ - 0 1", true, false},  // d1 attacked
        {"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", false, false},    // in check
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R b KQ - 0 1", false, false},    // White's rights, Black to move
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", false, true},  // g8 attacked
    };
    for (const Case& c : CASES) {
        Game g(c.fen);
        Strings q = Gen(g.Now(), GenerateQuiets);
        bool black = g.Now().blackToMove;
        EXPECT_EQ(Has(q, black ? "e8g8" : "e1g1"), c.shortCastle) << c.fen;
        EXPECT_EQ(Has(q, black ? "e8c8" : "e1c1"), c.longCastle) << c.fen;
        if (c.shortCastle && c.longCastle) {
            EXPECT_EQ(q.end()[-1], black ? "e8g8" : "e1g1");
            EXPECT_EQ(q.end()[-2], black ? "e8c8" : "e1c1");
        }
    }
}

TEST(MoveGen, EvasionsOfASingleRookCheck) {
    Game g("4r1k1/8/8/8/Q7/2N4B/1B3P2/R3K2R w KQ - 0 1");
    Strings e = Evasions(g.Now());
    Strings expected = {"e1d1", "e1f1", "e1d2", "a4e4", "a4e8", "h3e6", "c3e2", "c3e4"};
    EXPECT_EQ(e, expected);
}

TEST(MoveGen, EvasionsBlockWithADoubleStep) {
    Game g("4k3/8/8/8/K6r/8/3P4/8 w - - 0 1");
    Strings e = Evasions(g.Now());
    EXPECT_TRUE(Has(e, "d2d4"));
    EXPECT_FALSE(Has(e, "d2d3"));
}

TEST(MoveGen, DoubleCheckGivesOnlyKingMoves) {
    Game g("4k3/8/8/8/1b6/3n4/8/R3K2R w KQ - 0 1");
    ASSERT_EQ(PopCount(Checkers(g.Now())), 2);
    Strings expected = {"e1d1", "e1f1", "e1e2", "e1f2"};
    EXPECT_EQ(Evasions(g.Now()), expected);
}

TEST(MoveGen, EvasionGroupsInOrder) {
    // King steps, then per piece its blocks and its capture, pawn steps, pawn captures.
    Game g("4k3/8/8/8/1b6/P7/N1P2Q2/4K3 w - - 0 1");
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateEvasions(g.Now(), Checkers(g.Now()), list);
    Strings expected = {"e1d1", "e1f1", "e1e2", "f2d2", "a2c3", "a2b4", "c2c3", "a3b4"};
    EXPECT_EQ(Texts(g.Now(), list, end), expected);
    EXPECT_EQ(list[5].info, 3 * 16 + 4);
    EXPECT_EQ(list[7].info, 3 * 16 + 5);
    // A rank-7 pawn promotes onto the check line, then by taking the checker.
    Game h("r6K/1P6/8/8/8/8/8/k7 w - - 0 1");
    Strings promos = {"h8g7", "h8h7", "b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"};
    EXPECT_EQ(Evasions(h.Now()), promos);
}

TEST(MoveGen, EvasionsIncludeEveryEnPassant) {
    // The pawn that gave check can be taken en passant; the capture is listed even
    // when it would not end the check.
    Game g("8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1");
    EXPECT_TRUE(Has(Evasions(g.Now()), "e4d3"));
    Game h("8/8/8/8/k2Pp3/2N5/8/4K3 b - d3 0 1");
    EXPECT_TRUE(Has(Evasions(h.Now()), "e4d3"));
    EXPECT_FALSE(Has(LegalTexts(h.Now()), "e4d3"));
}

TEST(MoveGen, QuietChecksInGroupOrder) {
    // Direct checks by queen, rooks, bishop, knight, pawn and long castling, then
    // the moves of the knight that uncovers the bishop on h4.
    Game g("3k4/7R/2P5/6N1/QB5B/8/8/R3K3 w Q - 0 1");
    Strings expected = {"a4d1", "a4a5", "a4a8", "a1d1", "h7d7", "h7h8", "b4a5", "b4e7",
                        "g5e6", "g5f7", "c6c7", "e1c1", "g5f3", "g5h3", "g5e4"};
    EXPECT_EQ(Gen(g.Now(), GenerateQuietChecks), expected);
}

TEST(MoveGen, QuietChecksByTheKingAndPawnsUncovering) {
    // The king on the rook's file and a pawn on the bishop's diagonal both uncover.
    Game g("4k3/8/8/1P6/B7/8/4K3/4R3 w - - 0 1");
    Strings checks = Gen(g.Now(), GenerateQuietChecks);
    Strings expected = {"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2e3", "e2f3", "b5b6"};
    EXPECT_EQ(checks, expected);
}

// A table move is tried only when it is a move the generators give: every
// move of a set of positions is tested against every position.
TEST(MoveGen, PseudoLegalTableMoves) {
    const char* fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1",
        "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
        "4k3/8/8/8/8/5b2/8/R3K2R w KQ - 0 1",
        "4k3/8/8/8/1b6/8/8/R3K2R w KQ - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    };
    const int count = int(sizeof fens / sizeof fens[0]);
    Move all[count * MAX_MOVES];
    int n = 0;
    for (const char* fen : fens) {
        Game g(fen);
        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateAll(g.Now(), list);
        for (MoveEntry* e = list; e < end; e++) all[n++] = e->move;
    }
    all[n++] = MoveWord(KIND_PROMOTION, B7, B8, 0);  // promotion without a piece
    all[n++] = MoveWord(KIND_PAWN, B7, B8, 0);       // a push onto the last rank
    all[n++] = 0x12345678;
    for (const char* fen : fens) {
        Game g(fen);
        const Position& p = g.Now();
        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateAll(p, list);
        for (int i = 0; i < n; i++) {
            bool generated = false;
            for (MoveEntry* e = list; e < end; e++) generated |= e->move == all[i];
            EXPECT_EQ(MoveIsPseudoLegal(p, all[i]), generated) << fen << " " << std::hex << all[i];
        }
    }
}

// Positions of random games from the start, a few hundred plies in all.
template <class F>
static void ForRandomGames(PositionStack& t, int games, unsigned seed, F visit) {
    std::mt19937 rng(seed);
    for (int game = 0; game < games; game++) {
        t.current = NewGame(t);
        for (int ply = 0; ply < 150; ply++) {
            Position& p = *t.current;
            visit(p);
            MoveEntry legal[MAX_MOVES];
            MoveEntry* end = GenerateLegal(p, legal);
            if (end == legal || t.current - t.positionStack > 600) break;
            ASSERT_EQ(MakeUserMove(t, legal[rng() % unsigned(end - legal)].move), 1);
        }
    }
}

// A table move is searched first and then skipped in the generated lists, so
// the pseudo-legality check must accept every generated move and nothing else.
TEST(MoveGen, TableMoveCheckAcceptsExactlyTheGeneratedMoves) {
    static PositionStack st;
    Move seen[4096];
    int nSeen = 0;
    ForRandomGames(st, 200, 99, [&](const Position& p) {
        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateAll(p, list);
        for (MoveEntry* e = list; e < end; e++) {
            ASSERT_TRUE(MoveIsPseudoLegal(p, e->move)) << Text(p, e->move);
            if (nSeen < 4096) seen[nSeen++] = e->move;
        }
        // Words of other positions: accepted only when this position generates them.
        for (int i = 0; i < 64 && nSeen; i++) {
            const Move m = seen[(i * 2654435761u) % unsigned(nSeen)];
            bool generated = false;
            for (MoveEntry* e = list; e < end; e++) generated |= e->move == m;
            ASSERT_EQ(MoveIsPseudoLegal(p, m), generated) << Text(p, m);
        }
    });
}

// In check, the evasions hold every legal move; quiet checks are quiet moves
// (not all of them check: every move of a piece standing between the enemy
// king and an own slider is listed, whatever the line).
TEST(MoveGen, EvasionsAndQuietChecksAgreeWithTheFullList) {
    static PositionStack st;
    ForRandomGames(st, 200, 7, [&](const Position& p) {
        MoveEntry all[MAX_MOVES], part[MAX_MOVES];
        MoveEntry* endAll = GenerateAll(p, all);
        auto legalIn = [&](MoveEntry* first, MoveEntry* last) {
            std::vector<Move> v;
            for (MoveEntry* e = first; e < last; e++)
                if (!MoveIsIllegal(p, e->move)) v.push_back(e->move);
            std::sort(v.begin(), v.end());
            return v;
        };
        const uint64_t checkers = Checkers(p);
        if (checkers) {
            ASSERT_EQ(legalIn(part, GenerateEvasions(p, checkers, part)), legalIn(all, endAll));
            return;
        }
        MoveEntry quiets[MAX_MOVES];
        MoveEntry* endQuiets = GenerateQuiets(p, quiets);
        for (MoveEntry *e = part, *end = GenerateQuietChecks(p, part); e < end; e++) {
            bool quiet = false;
            for (MoveEntry* q = quiets; q < endQuiets; q++) quiet |= q->move == e->move;
            ASSERT_TRUE(quiet) << Text(p, e->move);
        }
    });
}
