// The console's "go": the engine finds mates and plays sound moves on any thread count.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/engine_process.h"

namespace {

// The book and the tablebases are off, so an answer can only come from the search, and the thread
// count is the one setting that differs between runs.
std::string IniWithThreads(int threads) {
    return "[ENGINE]\nThread=" + std::to_string(threads) +
           "\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";
}

TEST(ConsoleGo, FindsTheMatesOfTheTestPositions) {
    // Each depth limit leaves room for the mate to be found: mate in 6 for the mating side is 11
    // plies, within limits of 14 and 12.
    struct Case {
        const char* fen;
        int depth;
        const char* mateLine;
        const char* firstMove;
    } cases[] = {
        {"5k2/8/6r1/5K2/8/8/7p/8 b - - 3 75", 14, "Mate in 6 \n", "h2h1q"},
        {"8/RP6/2k5/8/8/6P1/7P/7K w - - 1 62", 12, "Mate in 6 \n", "b7b8q"},
        {"8/7K/8/8/8/8/R7/7k w - - 0 1", 23, "Mate in 8 \n", "h7g6"},
    };
    for (const Case& c : cases) {
        RunResult r =
            RunEngine(std::string("c\nsetboard ") + c.fen + "\nsd " + std::to_string(c.depth) + "\ngo\nq\n",
                      IniWithThreads(1));  // one thread: the same line every run
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.mateLine), std::string::npos) << c.fen << "\n" << r.out;
        std::smatch m;
        // The pattern has no minus sign, so a score below zero fails here. ASSERT ends the test,
        // since the next lines read the captured groups.
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("Bestmove: (\\S+)   Score: (\\d+)"))) << r.out;
        EXPECT_EQ(m[1], c.firstMove) << c.fen;
        EXPECT_GT(std::stoi(m[2]), 19000);
    }
}

TEST(ConsoleGo, PlaysALegalMoveOnEveryThreadCount) {
    for (int threads : {1, 2, 4, 8}) {
        // "go" plays its move, "getboard" shows the position after it, and "undo" comes before
        // "gen" so that the moves listed are those of the start position, the list the best move
        // must be in.
        RunResult r = RunEngine("c\nsd 8\ngo\ngetboard\nundo\ngen\nq\n", IniWithThreads(threads));
        EXPECT_EQ(r.status, 0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("Bestmove: (\\S+)   Score: (-?\\d+)"))) << r.out;
        std::string move = m[1];
        EXPECT_NE(r.out.find("Move: " + move + "\n"), std::string::npos) << move;  // among the legal moves
        EXPECT_LT(std::abs(std::stoi(m[2])), 100) << "an unsound score at the start: " << m[2];
        EXPECT_NE(r.out.find("FEN: "), std::string::npos);
        // No first move can touch a king or a rook, so Black to move with all four castling rights
        // is right after any of them.
        EXPECT_NE(r.out.find(" b KQkq "), std::string::npos) << "the move was not played";
        // The thinking lines go up to the depth limit.
        EXPECT_NE(r.out.find("\n 8 "), std::string::npos) << r.out;
    }
}

TEST(ConsoleGo, NoMoveToPlay) {
    // Mated: the search has no move, prints 0000 and the game stays.
    RunResult r = RunEngine("c\nsetboard 4k3/8/8/8/8/8/3PPP2/r3K3 w - - 0 1\nsd 4\ngo\ngetboard\nq\n",
                            IniWithThreads(1));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Bestmove: 0000"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0-1 {Black mates}"), std::string::npos) << r.out;
    // White is still to move on the same board, which shows that nothing was played.
    EXPECT_NE(r.out.find("FEN: 4k3/8/8/8/8/8/3PPP2/r3K3 w - - \n"), std::string::npos);
}

}  // namespace
