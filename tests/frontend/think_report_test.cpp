// Think's reports of its iterations, as the front end prints them: the
// search reports through the interface it declares, the front end's printer
// installed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/output.h"
#include "search/search_fixture.h"

namespace {

class SearchThink : public SearchFixture {
   protected:
    void SetUp() override {
        SearchFixture::SetUp();
        InstallSearchReport();
    }
    void TearDown() override {
        searchReport = SearchReport{};
        SearchFixture::TearDown();
    }
    // Searches fen to depth on the given number of threads.
    static uint64_t Search(const std::string& fen, int depth, int threads = 1) {
        Set(fen);
        MaxDepth = uint8_t(depth);
        Thread = uint8_t(threads);
        return Think(mainThread);
    }
    // The lines Think prints in console mode with its thinking shown.
    static std::string Report(const std::string& fen, int depth, int threads = 1) {
        ProtocolMode.store(MODE_CONSOLE);
        PostThinking = 1;
        testing::internal::CaptureStdout();
        Search(fen, depth, threads);
        return testing::internal::GetCapturedStdout();
    }
    static int CountLines(const std::string& text, const std::string& prefix) {
        int n = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            if (text.compare(at, prefix.size(), prefix) == 0) n++;
            at = end + 1;
        }
        return n;
    }
};

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

TEST_F(SearchThink, NoLegalMoveIsNoMove) {
    // Mate and stalemate: nothing to play, nothing printed.
    for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
                            "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
        ProtocolMode.store(MODE_CONSOLE);
        PostThinking = 1;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Search(fen, 5), 0u) << fen;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(SearchThink, SingleLegalMoveAnswersAtOnce) {
    // Kxg2 is the only move.
    const std::string out = Report("k7/8/8/8/8/8/6q1/7K w - - 0 1", 10);
    EXPECT_EQ(NodeCount(), 0u);
    EXPECT_EQ(CountLines(out, " 0 "), 1) << out;  // one report, at depth 0
    EXPECT_EQ(Text(bestLine.moves[0], 0), "h1g2");
    ProtocolMode.store(MODE_QUIET);
    const uint64_t r = Search("k7/8/8/8/8/8/6q1/7K w - - 0 1", 10);
    EXPECT_EQ(Text(ResultMove(r), 0), "h1g2");
    EXPECT_EQ(ResultScore(r), 0);

    // Its UCI line shows no selective depth left over from an earlier search.
    Search(MIDDLEGAME, 4);
    ASSERT_GT(winnerSeldepth, 0);
    ProtocolMode.store(MODE_UCI);
    testing::internal::CaptureStdout();
    Search("k7/8/8/8/8/8/6q1/7K w - - 0 1", 10);
    const std::string uci = testing::internal::GetCapturedStdout();
    EXPECT_EQ(uci.rfind("info depth  0 seldepth  0 score cp      0 nodes          0 time ", 0), 0u) << uci;
}

TEST_F(SearchThink, StopsAtTheDepthLimit) {
    const std::string out = Report(MIDDLEGAME, 2);
    EXPECT_GE(CountLines(out, " 1 "), 1) << out;
    EXPECT_GE(CountLines(out, " 2 "), 1) << out;
    EXPECT_EQ(CountLines(out, " 3 "), 0) << out;
    EXPECT_EQ(mainThread.depth, 2);
}

// An iteration that falls outside its window is reported with its score and
// the last accepted line, then searched again at the same depth.
TEST_F(SearchThink, AspirationFailureRepeatsTheDepth) {
    const std::string out = Report("5k2/8/6r1/5K2/8/8/7p/8 b - - 3 75", 5);
    struct Row {
        int depth, score;
        std::string pv;
    };
    std::vector<Row> rows;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::istringstream f(text);
        Row r;
        long long t, nodes;
        if (!(f >> r.depth >> r.score >> t >> nodes)) continue;
        std::getline(f, r.pv);
        rows.push_back(r);
    }
    int repeats = 0;
    for (size_t i = 2; i < rows.size(); i++) {
        if (rows[i].depth != rows[i - 1].depth) continue;
        repeats++;
        const Row& failed = rows[i - 1];
        const Row& before = rows[i - 2];
        EXPECT_EQ(failed.depth, before.depth + 1);
        EXPECT_TRUE(failed.score >= before.score + 50 || failed.score <= before.score - 50) << out;
        EXPECT_EQ(failed.pv, before.pv) << out;
    }
    EXPECT_GE(repeats, 1) << out;
    EXPECT_EQ(rows.back().depth, 5);
}

class MatesSlow : public SearchThink {};

TEST_F(MatesSlow, FindsTheTestMates) {
    struct {
        const char* fen;
        int depth;
        const char* line;
    } cases[] = {
        {"5k2/8/6r1/5K2/8/8/7p/8 b - - 3 75", 13, "Mate in 6 \n"},
        {"8/RP6/2k5/8/8/6P1/7P/7K w - - 1 62", 11, "Mate in 6 \n"},
        {"8/7K/8/8/8/8/R7/7k w - - 0 1", 22, "Mate in 8 \n"},
    };
    for (auto& c : cases) {
        ProtocolMode.store(MODE_CONSOLE);
        PostThinking = 0;
        testing::internal::CaptureStdout();
        const uint64_t r = Search(c.fen, c.depth);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_GE(ResultScore(r), 19000) << c.fen;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.fen << "\n" << out;
        EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(r))) << c.fen;
    }
}

}  // namespace
