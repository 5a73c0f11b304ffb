/*
 * Checks the exact text the printers write for search lines, variations and best moves, without
 * running a search. The fixture fills the globals that the printers read, such as the side to
 * move, depth, node count, clock and protocol mode; each test then changes a few of them and
 * captures standard output. Moves are stored from the mover's side, so the same word prints
 * differently for White and Black. Because the globals outlive a test, a new test that changes
 * another one must also restore it.
 */
#include "frontend/output.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/move.h"
#include "config/config.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"

namespace {

// Stored-orientation moves: e2e4 for White reads e7e5 for Black, g1f3 reads g8f6.
const Move PAWN_UP = MoveWord(KIND_PAWN, 12, 28, 0);
// Squares count from a1 = 0 along the ranks: 6 is g1 and 21 = 2 * 8 + 5 is f3. For Black the rank
// is mirrored, which gives g8 and f6.
const Move KNIGHT_OUT = MoveWord(2, 6, 21, 0);

// The line with the number after each given text (and its padding) replaced by '#':
// times and speeds vary from run to run.
std::string Mask(std::string line, std::initializer_list<const char*> words) {
    // Only the first place where each text occurs is masked, and a text that is not in the line is
    // skipped.
    for (const char* w : words) {
        size_t at = line.find(w);
        if (at == std::string::npos) continue;
        // The padding goes with the digits, so "time      37 nps" becomes "time # nps" whatever
        // the width of the number.
        size_t from = at + strlen(w), to = from;
        while (to < line.size() && line[to] == ' ') to++;
        if (to < line.size() && line[to] == '-') to++;
        while (to < line.size() && isdigit(uint8_t(line[to]))) to++;
        line = line.substr(0, from) + "#" + line.substr(to);
    }
    return line;
}

// The list must fit the slots of a PvLine, as nothing here checks its length. Slots past the given
// moves stay zero.
PvLine Pv(std::initializer_list<Move> moves) {
    PvLine pv{};
    for (Move m : moves) pv.moves[pv.length++] = m;
    return pv;
}

class OutputTest : public testing::Test {
   protected:
    void SetUp() override {
        savedPost = PostThinking;
        // The pointer has to be set before the side to move is written through it.
        mainThread.current = &mainThread.positionStack[0];
        mainThread.current->blackToMove = 0;
        mainThread.depth = 5;
        winnerSeldepth = 12;
        // Clearing every counter first makes the printed total exactly the 12345 put in slot 0.
        ResetNodeCount();
        nodeSlots[0].n = 12345;
        timeControl.start = NowMs();
        ponderAllowed = 0;
    }
    void TearDown() override {
        mainThread.current->blackToMove = 0;
        ProtocolMode = MODE_CONSOLE;
        PostThinking = savedPost;
        ponderAllowed = 0;
        ResetNodeCount();
    }
    static std::string Info(int score, const PvLine& pv) {
        testing::internal::CaptureStdout();
        // The result carries the score, while the moves printed after "pv" come from the separate
        // line, which may be empty.
        PrintSearchInfo(mainThread, PackResult(PAWN_UP, int16_t(score)), pv);
        return testing::internal::GetCapturedStdout();
    }
    static std::string Best(Move best, int score, Move ponder) {
        testing::internal::CaptureStdout();
        PrintBestMove(PackResult(best, int16_t(score)), ponder);
        return testing::internal::GetCapturedStdout();
    }
    int32_t savedPost = 1;
};

// Mate scores count plies down from 20000 and are printed in moves: 19990 is 10 plies, so mate 5,
// and -19998 is 2 plies, so mate -1. These lines leave out seldepth and nps. 18999 is still an
// ordinary score on either side.
TEST_F(OutputTest, UciScoreForms) {
    ProtocolMode = MODE_UCI;
    struct Case {
        int score;
        const char* line;
    } cases[] = {
        {19999, "info depth  5 score mate  1 nodes      12345 time # pv e2e4 g8f6 \n"},
        {19990, "info depth  5 score mate  5 nodes      12345 time # pv e2e4 g8f6 \n"},
        {-19998, "info depth  5 score mate -1 nodes      12345 time # pv e2e4 g8f6 \n"},
        {18999, "info depth  5 seldepth 12 score cp  18999 nodes      12345 time # nps # pv e2e4 g8f6 \n"},
        {-18999, "info depth  5 seldepth 12 score cp -18999 nodes      12345 time # nps # pv e2e4 g8f6 \n"},
        {0, "info depth  5 seldepth 12 score cp      0 nodes      12345 time # nps # pv e2e4 g8f6 \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mask(Info(c.score, Pv({PAWN_UP, KNIGHT_OUT})), {"time ", "nps "}), c.line) << c.score;
}

TEST_F(OutputTest, UciSpeedIsZeroBeforeHalfASecond) {
    ProtocolMode = MODE_UCI;
    timeControl.start = NowMs() + 100000;  // elapsed is negative, so below 500
    std::string out = Info(10, Pv({}));
    EXPECT_EQ(Mask(out, {"time "}),
              "info depth  5 seldepth 12 score cp     10 nodes      12345 time # nps 0 pv \n");
    // Mask swallows the minus sign, so the negative time is looked for in the raw line.
    EXPECT_NE(out.find("time -"), std::string::npos) << out;

    nodeSlots[0].n = 987654321;
    timeControl.start = NowMs() - 2000000;
    out = Info(10, Pv({}));
    double t = 0, nps = 0;
    ASSERT_EQ(sscanf(out.c_str(),
                     "info depth  5 seldepth 12 score cp     10 nodes  987654321 time %lf nps %lf", &t, &nps),
              2)
        << out;
    char expected[64];
    // The speed is worked out from the time printed in the same line, so a few milliseconds lost
    // between setting the clock and printing do no harm. At 2000000 ms it is about 493827 nodes
    // per second.
    snprintf(expected, sizeof expected, "%.0f", 987654321.0 / t * 1000.0);
    EXPECT_EQ(std::to_string(int64_t(nps)), expected);
    EXPECT_GE(t, 2000000);
}

TEST_F(OutputTest, VariationColoursAndZeroSlots) {
    // With Black to move the first move printed is Black's, and the colours alternate from there.
    mainThread.current->blackToMove = 1;
    struct Case {
        PvLine pv;
        const char* text;
    } cases[] = {
        {Pv({PAWN_UP, 0, KNIGHT_OUT}), "e7e5 g1f3 \n"},  // the zero slot takes no turn
        {Pv({0, 0, 0}), "\n"},
        {Pv({}), "\n"},
        {Pv({KNIGHT_OUT, PAWN_UP, KNIGHT_OUT, 0}), "g8f6 e2e4 g8f6 \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        PrintPV(mainThread, c.pv);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
    }
    // A length past the slots must not read beyond them.
    PvLine full = Pv({});
    for (Move& m : full.moves) m = PAWN_UP;
    full.length = 255;
    testing::internal::CaptureStdout();
    PrintPV(mainThread, full);
    std::string out = testing::internal::GetCapturedStdout();
    // There are 64 slots, each printed as "e7e5 " with five characters, and then the line end: 321
    // in all, although the length says 255.
    EXPECT_EQ(out.size(), 64u * 5 + 1);

    ProtocolMode = MODE_UCI;
    EXPECT_EQ(Mask(Info(20, Pv({0, 0})), {"time ", "nps "}),
              "info depth  5 seldepth 12 score cp     20 nodes      12345 time # nps # pv \n");
}

TEST_F(OutputTest, ConsoleLines) {
    ProtocolMode = MODE_CONSOLE;
    PostThinking = 1;
    mainThread.depth = 7;
    // The time has no label in a console line, so the padded score before it serves as the text to
    // mask after.
    EXPECT_EQ(Mask(Info(25, Pv({PAWN_UP})), {"    25"}), " 7     25#      12345 e2e4 \n");
    EXPECT_EQ(Mask(Info(19997, Pv({PAWN_UP})), {" 19997"}), " 7  19997#      12345 e2e4 \nMate in 2 \n");

    // With the thinking hidden the search line goes away but the mate message stays, and only for
    // scores of 19000 and beyond: -19000 is 1000 plies, or 500 moves.
    PostThinking = 0;
    struct Case {
        int score;
        const char* text;
    } cases[] = {
        {19997, "Mate in 2 \n"},
        {19999, "Mate in 1 \n"},
        {-19998, "Mated to 1 \n"},
        {-19000, "Mated to 500 \n"},
        {18999, ""},
        {-18999, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Info(c.score, Pv({PAWN_UP})), c.text) << c.score;
}

TEST_F(OutputTest, QuietModePrintsNothing) {
    ProtocolMode = MODE_QUIET;
    // A mate score is used because the console would print its message even with the thinking
    // hidden.
    EXPECT_EQ(Info(19999, Pv({PAWN_UP})), "");
    EXPECT_EQ(Best(PAWN_UP, 0, KNIGHT_OUT), "");
}

TEST_F(OutputTest, BestMoveLines) {
    mainThread.current->blackToMove = 1;  // White's best move has been played
    ProtocolMode = MODE_UCI;
    ponderAllowed = 1;
    // The same stored word reads e2e4 as White's move just played and e7e5 as Black's expected
    // reply.
    EXPECT_EQ(Best(PAWN_UP, 31, PAWN_UP), "bestmove e2e4 ponder e7e5\n");
    EXPECT_EQ(Best(PAWN_UP, 31, 0), "bestmove e2e4\n");
    // Without a best move the ponder move is dropped too, even when pondering is allowed.
    EXPECT_EQ(Best(0, 0, PAWN_UP), "bestmove 0000\n");
    ponderAllowed = 0;
    EXPECT_EQ(Best(PAWN_UP, 31, PAWN_UP), "bestmove e2e4\n");

    ProtocolMode = MODE_CONSOLE;
    ResetNodeCount();
    nodeSlots[0].n = 5000999;
    timeControl.elapsed = 2000;
    // The console names the ponder move although ponderAllowed is 0 here. The speed is 5000999 /
    // 2000 = 2500.4995, printed as 2500.
    EXPECT_EQ(Best(PAWN_UP, -31, KNIGHT_OUT),
              "Bestmove: e2e4   Score: -31   Pondermove: g8f6   Knps: 2500\n");
    EXPECT_EQ(Best(PAWN_UP, 31, 0), "Bestmove: e2e4   Score: 31    Knps: 2500\n");
    // An elapsed time of zero or less must give a speed of 0 and not a division by zero or a
    // negative number.
    timeControl.elapsed = 0;
    EXPECT_EQ(Best(0, 0, KNIGHT_OUT), "Bestmove: 0000   Score: 0    Knps: 0\n");
    timeControl.elapsed = -5;
    EXPECT_EQ(Best(PAWN_UP, 3, 0), "Bestmove: e2e4   Score: 3    Knps: 0\n");
}

}  // namespace
