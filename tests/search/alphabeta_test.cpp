// Quiescence and alpha-beta search on small positions.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search_fixture.h"

namespace {

class SearchQuiescence : public SearchFixture {
   protected:
    static int Q(int depth, int ply, int alpha, int beta) {
        return QSearch(mainThread, depth, ply, alpha, beta);
    }
    static int Static() { return Evaluate(*mainThread.current, mainThread.evalCache); }
};

TEST_F(SearchQuiescence, StandPatAtOrAboveBetaMakesNoMove) {
    Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int stand = Static();
    ResetNodeCount();
    EXPECT_EQ(Q(0, 3, stand - 10, stand), stand);
    EXPECT_EQ(Q(0, 3, stand - 100, stand - 50), stand);
    EXPECT_EQ(NodeCount(), 0u);
}

TEST_F(SearchQuiescence, MateAndMateDistanceBounds) {
    // Fool's mate: White is mated.
    Set("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(Q(0, 7, -30000, 30000), -19993);
    EXPECT_EQ(Q(-5, 0, -30000, 30000), -20000);
    // A window already beyond the best mate at this ply returns alpha untouched.
    Set(START_FEN);
    ResetNodeCount();
    EXPECT_EQ(Q(0, 10, 19990, 19995), 19990);
    EXPECT_EQ(Q(0, 10, -30000, -19995), -19990);
    EXPECT_EQ(NodeCount(), 0u);
}

TEST_F(SearchQuiescence, InCheckStandsPatWhenEveryEvasionLoses) {
    // The only evasion, Kh2, lets b6xa5 take the queen.
    Set("6k1/8/1p6/Q7/8/2p5/6P1/4r2K w - - 0 1");
    ASSERT_NE(Checkers(*mainThread.current), 0u);
    const int stand = Static();
    EXPECT_EQ(Q(0, 1, -30000, 30000), stand);
    EXPECT_EQ(Q(0, 1, stand + 5, 30000), stand + 5);
}

TEST_F(SearchQuiescence, QuietChecksOnTheFirstTwoLevelsOnly) {
    // Ra8 is a quiet check that mates.
    Set("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_EQ(Q(0, 0, -30000, 30000), 19999);
    EXPECT_EQ(Q(-1, 0, -30000, 30000), 19999);
    EXPECT_EQ(Q(-2, 0, -30000, 30000), Static());
}

TEST_F(SearchQuiescence, LosingCapturesAreSkipped) {
    struct {
        const char* fen;
        bool searched;
    } cases[] = {
        {"4k3/8/4p3/3p4/8/8/3Q4/4K3 w - - 0 1", false},  // the queen would take a guarded pawn
        {"4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", true},     // a free pawn
        {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", true},   // pawn takes a guarded knight
    };
    for (auto& c : cases) {
        Set(c.fen);
        ResetNodeCount();
        Q(-2, 0, -30000, 30000);  // no quiet checks at this level
        EXPECT_EQ(NodeCount() > 0, c.searched) << c.fen;
    }
}

class SearchAlphaBeta : public SearchFixture {
   protected:
    static int AB(int depth, int ply, int alpha, int beta, PvLine* line = nullptr) {
        PvLine local{};
        return AlphaBeta(mainThread, depth, ply, alpha, beta, 0, line ? *line : local);
    }
};

TEST_F(SearchAlphaBeta, DrawRules) {
    // The third occurrence of a position is a draw at any depth.
    mainThread.current = NewGame(mainThread);
    ASSERT_EQ(
        ParseFen(mainThread, "4k3/8/8/8/8/8/8/R3K1N1 w - - 0 1", "g1f3 e8d8 f3g1 d8e8 g1f3 e8d8 f3g1 d8e8"),
        1);
    ASSERT_EQ(mainThread.current->repeats, 2);
    for (int depth : {1, 4}) EXPECT_EQ(AB(depth, 2, -30000, 30000), 0);
    // Fifty moves without a capture or pawn move.
    Set("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
    EXPECT_EQ(AB(3, 1, -30000, 30000), 0);
    Set("4k3/8/8/8/8/8/8/R3K3 w - - 101 80");
    EXPECT_EQ(AB(3, 1, -30000, 30000), 0);
    // ... unless the side to move is in check at 100: a mate still counts.
    Set("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 100 3");
    EXPECT_EQ(AB(2, 5, -30000, 30000), -19995);
    // Stalemate.
    Set("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(AB(3, 5, -30000, 30000), 0);
}

TEST_F(SearchAlphaBeta, FindsShortMatesWithTheirLine) {
    // Back-rank mate in one.
    Set("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    PvLine line{};
    EXPECT_EQ(AB(2, 0, -30000, 30000, &line), 19999);
    ASSERT_GE(line.length, 1);
    EXPECT_EQ(line.moves[0], M("a1a8"));
    // Black mates at ply 4 when this node is at ply 3.
    Set("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1");
    EXPECT_EQ(AB(3, 3, -30000, 30000), 19996);
}

TEST_F(SearchAlphaBeta, DeepPlyHandsOverToQuiescence) {
    Set("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3");
    const int q = QSearch(mainThread, 0, 65, -30000, 30000);
    EXPECT_EQ(AB(5, 64, -30000, 30000), q);
}

TEST_F(SearchAlphaBeta, TableEntries) {
    Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const Position& p = *mainThread.current;
    // A deep upper bound at or below alpha ends the node with its score.
    StoreTT(p, 20, 1, BOUND_UPPER, -700, 0);
    EXPECT_EQ(AB(3, 1, -600, -599), -700);
    // An exact entry does not: its move is searched first, and the score is the search's.
    ClearTT(ttCount);
    const int searched = AB(2, 1, -30000, 30000);
    ClearTT(ttCount);
    StoreTT(p, 20, 1, BOUND_EXACT, 777, M("f1b5"));
    EXPECT_NE(AB(2, 1, -30000, 30000), 777);
    // A move from another position in the table is never played.
    ClearTT(ttCount);
    StoreTT(p, 20, 1, BOUND_EXACT, 777, MoveWord(5, 3, 59, 0));
    EXPECT_EQ(AB(2, 1, -30000, 30000), searched);
}

TEST_F(SearchAlphaBeta, StoppedSearchReturnsAlphaAndStoresNothing) {
    Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    StopSearch.store(true);
    EXPECT_EQ(AB(4, 1, -123, 456), -123);
    EXPECT_TRUE(SearchAborted.load());
    uint64_t data = 0;
    EXPECT_EQ(ProbeTT(*mainThread.current, &data, 0, 1, -30000, 30000), TT_MISS);
}

}  // namespace
