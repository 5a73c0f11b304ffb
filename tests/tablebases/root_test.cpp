// The root ranking: which moves are kept, in which order, and the reported score.
#include <algorithm>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "tbtest.h"

namespace {

using namespace tbtest;

// The constructor runs the whole ranking, so a test only reads the outcome: list up to end holds
// the kept moves and score the reported value. Check ok first, as the other results mean nothing
// after a failed probe.
struct Root {
    Game game;
    MoveEntry list[MAX_MOVES];
    MoveEntry* end;
    MoveEntry* generated;
    int16_t score = 0;
    bool ok;
    Root(const char* fen, const char* moves = nullptr) : game(fen) {
        // The plain FEN is already set up; parsing again with moves plays them onto the same
        // stack, which gives the probe a history with repetitions.
        if (moves) {
            EXPECT_TRUE(ParseFen(game.st, fen, moves));
        }
        generated = end = GenerateLegal(*game.pos(), list);
        // RootProbe gets the address of end, so moves it drops show up as a smaller Count().
        ok = RootProbe(game.pos(), list, &score, &end, game.st.positionStack);
    }
    int Count() const { return int(end - list); }
    // info is unsigned 16-bit: without the cast a rank of -1 would read as 65535.
    int Info(int i) const { return int16_t(list[i].info); }
    // The WDL value for the opponent after move m.
    int ChildWdl(Move m) {
        // Nothing is taken back afterwards: each call starts again from game.pos(), which must
        // still be the root.
        Position* child = MakeMove(game.pos(), m);
        int success;
        int v = probeWdl(child, &success);
        EXPECT_EQ(success, 1);
        return v;
    }
};

// The tables are registered again before each test, so one test may switch folders without
// affecting the next.
class TablebaseRoot : public testing::Test {
   protected:
    void SetUp() override { InitQuiet(DATA + "/syzygy", DATA + "/syzygy"); }
};

// Equal neighbours pass, and a list of no or one move counts as sorted.
bool Sorted(const Root& r) {
    for (int i = 1; i < r.Count(); i++)
        if (r.Info(i - 1) < r.Info(i)) return false;
    return true;
}

TEST_F(TablebaseRoot, WonRootKeepsEveryWinningMoveWithTheMateSearchedFirst) {
    Root r("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, 15000);
    // Kept: exactly the moves after which the opponent loses.
    MoveEntry all[MAX_MOVES];
    MoveEntry* allEnd = GenerateLegal(*r.game.pos(), all);
    int winning = 0;
    // -2 is a loss for the side to move in the child, hence a win for the root's mover. b1b3, for
    // example, is stalemate (g7, g8 and h7 are covered), so it is not counted.
    for (MoveEntry* e = all; e < allEnd; e++) winning += r.ChildWdl(e->move) == -2;
    EXPECT_EQ(r.Count(), winning);
    EXPECT_LT(r.Count(), int(allEnd - all));
    for (int i = 0; i < r.Count(); i++) {
        EXPECT_GT(r.Info(i), 0);
        EXPECT_LE(r.Info(i), 99);
        EXPECT_EQ(r.ChildWdl(r.list[i].move), -2);
    }
    EXPECT_TRUE(Sorted(r));
    // The search takes the list from its end: the mate b1b8 ranks 1.
    EXPECT_EQ(r.Info(r.Count() - 1), 1);
    Move mate = TextToMove(*r.game.pos(), "b1b8");
    EXPECT_TRUE(
        std::any_of(r.list, r.end, [&](const MoveEntry& e) { return e.move == mate && e.info == 1; }));
}

TEST_F(TablebaseRoot, WonRootAfterARepetitionKeepsOnlyTheBestMoves) {
    // The four moves lead back to the starting position, giving one repetition and four plies on
    // the fifty-move counter. Slower wins, kept in the test above, must now go.
    Root r("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "b1c1 h8g8 c1b1 g8h8");
    ASSERT_EQ(r.game.pos()->repeats, 1);
    ASSERT_EQ(r.game.pos()->rule50, 4);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, 15000);
    ASSERT_GE(r.Count(), 1);
    for (int i = 0; i < r.Count(); i++) EXPECT_EQ(r.Info(i), 1);
}

TEST_F(TablebaseRoot, DrawnRootKeepsOnlyTheDrawingMoves) {
    Root r("8/8/8/8/8/2k5/1R6/7K b - - 0 1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, 0);
    // The rook on b2 is unprotected, so taking it leaves bare kings; every other move loses.
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.list[0].move, TextToMove(*r.game.pos(), "c3b2"));
    EXPECT_EQ(r.Info(0), 0);
}

TEST_F(TablebaseRoot, LostRootKeepsEveryMoveWhileTheFiftyMoveRuleIsFar) {
    Root r("8/8/8/3k4/8/8/1Q6/K7 b - - 0 1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, -15000);
    MoveEntry all[MAX_MOVES];
    MoveEntry* allEnd = GenerateLegal(*r.game.pos(), all);
    ASSERT_EQ(r.Count(), int(allEnd - all));
    for (int i = 0; i < r.Count(); i++) {
        EXPECT_EQ(r.list[i].move, all[i].move);  // order kept
        EXPECT_LT(r.Info(i), 0);
    }
}

TEST_F(TablebaseRoot, LostRootNearTheFiftyMoveLimitKeepsTheLongestDefence) {
    Root r("8/8/8/3k4/8/8/1Q6/K7 b - - 80 1");
    ASSERT_TRUE(r.ok);
    int best = 0;
    MoveEntry all[MAX_MOVES];
    MoveEntry* allEnd = GenerateLegal(*r.game.pos(), all);
    ASSERT_GE(allEnd - all, 2);
    ASSERT_GE(r.Count(), 1);
    // Ranks of a lost root are negative, so the lowest one is the longest defence.
    for (int i = 0; i < r.Count(); i++) best = std::min(best, r.Info(i));
    for (int i = 0; i < r.Count(); i++) EXPECT_EQ(r.Info(i), best);
    // A rank step counts as two plies: -10 gives 80 + 20 = 100, past the limit, while -9 would
    // give only 98.
    EXPECT_GT(80 - 2 * best, 99);
    EXPECT_LT(r.Count(), int(allEnd - all));
}

TEST_F(TablebaseRoot, CaptureIntoAWonPositionForTheOpponentRanksMinusOne) {
    if (!Exists(SHARED_TABLES)) GTEST_SKIP() << "no reference data: Syzygy tables";
    InitQuiet(SHARED_TABLES, SHARED_TABLES);
    // Black's king takes the rook; the queen then wins for White.
    Root r("8/8/8/8/8/8/Rk6/4K2Q b - - 0 1");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, -15000);
    Move take = TextToMove(*r.game.pos(), "b2a2");
    auto it = std::find_if(r.list, r.end, [&](const MoveEntry& e) { return e.move == take; });
    ASSERT_NE(it, r.end);
    EXPECT_EQ(int16_t(it->info), -1);
}

TEST(TablebaseRanking, SortsHighestFirst) {
    std::vector<std::vector<int>> cases = {
        {}, {5}, {1, 2}, {2, 1}, {3, 3, 3}, {-1, 101, 0, -101, 1, 1}, {7, -3, 12, 0, 12, -40, 99, 1, 2},
    };
    for (const auto& c : cases) {
        MoveEntry list[16];
        // Moves numbered from 1 tag the entries, so a lost or doubled one shows up below. A rank
        // of -1 is stored as 65535, which an unsigned comparison would put ahead of 101.
        for (size_t i = 0; i < c.size(); i++) list[i] = MoveEntry{Move(i + 1), uint16_t(int16_t(c[i]))};
        // The empty case passes -1 as the last index and must leave the list alone.
        sortByRanking(list, 0, int(c.size()) - 1);
        std::vector<int> want = c, got, moves;
        std::sort(want.rbegin(), want.rend());
        for (size_t i = 0; i < c.size(); i++) {
            got.push_back(int16_t(list[i].info));
            moves.push_back(int(list[i].move));
        }
        EXPECT_EQ(got, want);
        std::sort(moves.begin(), moves.end());
        for (size_t i = 0; i < c.size(); i++) EXPECT_EQ(moves[i], int(i + 1));  // a permutation
    }
}

}  // namespace
