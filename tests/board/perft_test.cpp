#include "board/perft.h"

#include <gtest/gtest.h>

#include "board/count.h"
#include "board_helpers.h"
#include "common/placement.h"

// Perft by its plain recursion, every move made: the check of the counted plies.
static uint64_t SlowPerft(Position* p, uint32_t depth) {
    // The move into this position is already made, so it counts as one leaf, without asking
    // whether the game is over here.
    if (depth == 0) return 1;
    MoveEntry list[MAX_MOVES];
    uint64_t count = 0;
    MoveEntry* end = GenerateCaptures(*p, list);
    // Walks from the last entry back to the first. MakeMove returns the successor and p stays the
    // parent for the next move, so nothing is unmade. The list is free for the quiet moves once
    // this loop ends.
    for (MoveEntry* e = end; e-- > list;)
        if (!MoveIsIllegal(*p, e->move)) count += SlowPerft(MakeMove(p, e->move), depth - 1);
    end = GenerateQuiets(*p, list);
    for (MoveEntry* e = end; e-- > list;)
        if (!MoveIsIllegal(*p, e->move)) count += SlowPerft(MakeMove(p, e->move), depth - 1);
    // A sum of 0 means that there is no legal move or that the legal moves all lead to 0. Both
    // cases go on to the check test.
    if (count) return count;
    return Checkers(*p) ? 0 : 1;
}

struct PerftCase {
    const char* fen;
    std::vector<uint64_t> counts;  // depths 1, 2, ...
};

// Published counts; none of these trees holds a stalemate before its last ply.
static const PerftCase PUBLISHED[] = {
    {START_FEN, {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
    {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6", {42, 1352, 53392}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
    // Illegal en passant, en passant giving check, castling giving check,
    // castling rights, promotions out of and into check, discovered and double check.
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138, 185429}},
    {"8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", {13, 102, 1266, 10276, 135655}},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", {15, 126, 1928, 13931}},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399, 120330}},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418, 141077}},
    {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826}},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509}},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {11, 133, 1442, 19174}},
    {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", {29, 165, 5160, 31961}},
    {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {9, 40, 472, 2661, 38983}},
};

TEST(Perft, PublishedCounts) {
    for (const PerftCase& c : PUBLISHED) {
        Game g(c.fen);
        // counts[d] belongs to depth d + 1: for the start position 20 is depth 1 and 8902 is depth
        // 3.
        for (size_t d = 0; d < c.counts.size(); d++) {
            EXPECT_EQ(Perft(g.st, uint32_t(d + 1)), c.counts[d]) << c.fen << " depth " << d + 1;
            EXPECT_EQ(g.st.current, g.st.positionStack);
        }
        EXPECT_EQ(Perft(g.st, 0), 1u);
    }
}

TEST(Perft, StalematesCountOneAndMatesZeroAtEveryDepth) {
    Game stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    Game mate("3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    for (uint32_t d = 1; d <= 4; d++) {
        EXPECT_EQ(Perft(stalemate.st, d), 1u);
        EXPECT_EQ(Perft(mate.st, d), 0u);
    }
    // Published counts give 2217 and 92683: here the stalemates met on the way count 1 each.
    Game selfStalemate("K1k5/8/P7/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(Perft(selfStalemate.st, 6), 2218u);
    EXPECT_EQ(SlowPerft(selfStalemate.st.current, 6), 2218u);
    Game underPromotion("8/P1k5/K7/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(Perft(underPromotion.st, 6), SlowPerft(underPromotion.st.current, 6));
    // This is 8 above the published 92683, just as 2218 is 1 above 2217.
    EXPECT_EQ(Perft(underPromotion.st, 6), 92691u);
}

TEST(Perft, CountedLastPlyMatchesTheMadeOne) {
    for (const char* fen : {"8/k1P5/8/1K6/8/8/8/8 w - - 0 1", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1",
                            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                            "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1",
                            // Own pawns attack both castling destinations of the opponent.
                            "r3k2r/1P5P/8/8/8/8/8/N3K3 w kq - 0 1"}) {
        Game g(fen);
        for (uint32_t d = 1; d <= 3; d++)
            EXPECT_EQ(Perft(g.st, d), SlowPerft(g.st.current, d)) << fen << " " << d;
    }
}

TEST(Perft, DivideListsTheRootMovesInSearchOrder) {
    // The pawn on d2 gives check, so castling is out despite the right, and only the five king
    // moves are legal.
    Game g("4k3/8/8/8/8/8/3p4/R3K3 w Q - 0 1");
    testing::internal::CaptureStdout();
    PerftDivide(g.st, 2);
    std::string out = testing::internal::GetCapturedStdout();
    // The king's capture first, then the quiet moves from the last generated back.
    std::string expected;
    uint64_t total = 0;
    // The quiet king steps are generated as d1, f1, e2, f2, so walking back prints f2 first and d1
    // last.
    for (const char* m : {"e1d2", "e1f2", "e1e2", "e1f1", "e1d1"}) {
        Game child("4k3/8/8/8/8/8/3p4/R3K3 w Q - 0 1", m);
        uint64_t n = Perft(child.st, 1);
        total += n;
        expected += std::string(m) + ": " + std::to_string(n) + "\n";
    }
    expected += "\nNodes searched: " + std::to_string(total) + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(total, Perft(g.st, 2));
    EXPECT_EQ(g.st.current, g.st.positionStack);

    Game start;
    testing::internal::CaptureStdout();
    PerftDivide(start.st, 1);
    out = testing::internal::GetCapturedStdout();
    // Two lines of 8 characters and the first 2 of the third make 18.
    EXPECT_EQ(out.substr(0, 18), "h2h4: 1\ng2g4: 1\nf2");
    EXPECT_NE(out.find("b1a3: 1\n\nNodes searched: 20\n"), std::string::npos);
    testing::internal::CaptureStdout();
    PerftDivide(start.st, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nNodes searched: 1\n");
    Game stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    testing::internal::CaptureStdout();
    PerftDivide(stalemate.st, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nNodes searched: 1\n");
}

// The total is what Perft gives even when every move leads to 0: the only
// move mates, and the side that made it is not in check, so the count is 1.
TEST(Perft, DivideTotalIsPerftsCountWhenEveryMoveLedToZero) {
    // h2g3 uncovers the rook on h1 against the king on h8, which has no answer, so the one root
    // line shows 0.
    Game g("6rk/6p1/8/8/6p1/5p2/5P1K/6BR w - - 0 1");
    ASSERT_EQ(Perft(g.st, 2), 1u);
    testing::internal::CaptureStdout();
    PerftDivide(g.st, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "h2g3: 0\n\nNodes searched: 1\n");
}

// The men whose moves need no king test: not the king, not a pinned man
// (a man of two between the king and a slider is free), none in check.
TEST(Perft, FreeMoversLeaveOutTheKingAndThePinned) {
    Game pins("4k3/8/8/8/1b2r3/8/3PN1B1/R3K2R w KQ - 0 1");  // e2 and d2 pinned, g2 not
    EXPECT_EQ(FreeMovers(pins.Now()), Bit(A1) | Bit(H1) | Bit(G2));
    Game two("4k3/8/8/4r3/8/4N3/4B3/4K3 w - - 0 1");  // two men on the rook's line
    EXPECT_EQ(FreeMovers(two.Now()), Bit(E3) | Bit(E2));
    Game check("4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1");
    EXPECT_EQ(FreeMovers(check.Now()), 0u);
}

// A position that meets the shortcuts' hard cases often: both kings and most
// rooks on their squares with their rights, pawns of the side to move on the
// seventh rank and the opponent's on the second, and a few more men on the
// ranks between, many of them attacking the squares the kings pass or reach;
// fewer of each when `sparse`, for the deeper trees. "" when the side not to
// move would be in check.
static std::string CastlingPosition(uint64_t& seed, bool sparse) {
    auto next = [&seed](int n) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return int(seed % uint64_t(n));
    };
    char board[64];
    memset(board, '.', sizeof board);
    board[E1] = 'K';
    board[E8] = 'k';
    std::string rights;
    const std::pair<int, char> ROOKS[4] = {{H1, 'K'}, {A1, 'Q'}, {H8, 'k'}, {A8, 'q'}};
    for (const auto& [sq, right] : ROOKS) {
        if (next(sparse ? 2 : 5) == 0) continue;
        board[sq] = right == 'K' || right == 'Q' ? 'R' : 'r';
        rights += right;
    }
    const bool white = next(2) == 0;
    // The mover's pawns one step from promotion, the opponent's likewise.
    for (int f = 0; f < 8; f++) {
        if (next(sparse ? 5 : 3) == 0) board[(white ? A7 : A2) + f] = white ? 'P' : 'p';
        if (next(sparse ? 8 : 4) == 0) board[(white ? A2 : A7) + f] = white ? 'p' : 'P';
    }
    const char* MEN = "NBRQPnbrqp";
    for (int n = sparse ? next(2) : 2 + next(4); n > 0; n--) {
        const int sq = A2 + next(48);
        if (board[sq] == '.') board[sq] = MEN[next(10)];
    }
    std::string fen = PlacementText(board, '.');
    fen += white ? " w " : " b ";
    fen += rights.empty() ? "-" : rights;
    fen += " - 0 1";
    PositionStack st;
    st.current = NewGame(st);
    return ParseFen(st, fen.c_str(), nullptr) ? fen : "";
}

// The counted plies against the plain count that makes every move, over
// generated positions at depths 3 to 5: a fixed set, bounded by node counts.
TEST(Perft, CountedPliesMatchTheMadeOnesAroundCastling) {
    const uint64_t PER_POSITION = 1000000, TOTAL = 20000000;
    uint64_t seed = 0x9E3779B97F4A7C15ULL, nodes = 0;
    int positions = 0, atDepth[6] = {};
    for (int tries = 0; nodes < TOTAL && tries < 5000; tries++) {
        // Depths 3, 4 and 5 in turn, each lowered until its tree fits the budget.
        uint32_t depth = 3 + positions % 3;
        const std::string fen = CastlingPosition(seed, depth == 5);
        if (fen.empty()) continue;
        Game g(fen.c_str());
        uint64_t count = Perft(g.st, depth);
        while (depth > 3 && count > PER_POSITION) count = Perft(g.st, --depth);
        if (count > PER_POSITION) continue;
        positions++;
        atDepth[depth]++;
        nodes += count;
        EXPECT_EQ(count, SlowPerft(g.st.current, depth)) << fen << " depth " << depth;
    }
    // The budget reaches every depth many times.
    for (int d = 3; d <= 5; d++) EXPECT_GT(atDepth[d], 20) << d;
}
