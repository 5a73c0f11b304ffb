// The search with endgame tables: the probe inside the tree and at the root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "search_fixture.h"
#include "tablebases/tablebases.h"

namespace {

class SearchTablebases : public SearchFixture {
   protected:
    static void SetUpTestSuite() {
        SearchFixture::SetUpTestSuite();
        static bool loaded = false;
        struct stat st;
        if (!loaded && stat(DIR.c_str(), &st) == 0) {
            testing::internal::CaptureStdout();
            initTablebases(DIR.c_str(), DIR.c_str());
            testing::internal::GetCapturedStdout();
            loaded = true;
        }
    }
    void SetUp() override {
        SearchFixture::SetUp();
        if (tablebaseCount() == 0) GTEST_SKIP() << "no reference data: Syzygy tables";
        Syzygy = 1;
        SyzygyMen = 5;
    }
    static int AB(int depth, uint8_t tbPieces) {
        PvLine line{};
        return AlphaBeta(mainThread, depth, 1, -30000, 30000, tbPieces, line);
    }
    static inline const std::string DIR = std::string(CORV_SHARED_DIR) + "/syzygy";
};

TEST_F(SearchTablebases, ProbeInsideTheSearch) {
    // Black to move with a bare king against king and rook: a loss.
    Set("8/8/8/4k3/8/8/8/KR6 b - - 0 1");
    EXPECT_EQ(AB(3, 5), -15000);
    // Probes stop at the men limit, after a reversible move, and without the setting.
    EXPECT_NE(AB(3, 2), -15000);
    Set("8/8/8/4k3/8/8/8/KR6 b - - 1 1");
    EXPECT_NE(AB(3, 5), -15000);
    Set("8/8/8/4k3/8/8/8/KR6 b - - 0 1");
    Syzygy = 0;
    EXPECT_NE(AB(3, 5), -15000);
    // A drawn ending scores 0.
    Syzygy = 1;
    Set("8/8/8/4k3/8/8/8/KN6 w - - 0 1");
    EXPECT_EQ(AB(3, 5), 0);
}

TEST_F(SearchTablebases, RootRankingGivesTheScore) {
    // A won ending: the table score is reported even where the search sees less.
    Set("8/8/8/4k3/8/8/8/KQ6 w - - 0 1");
    MaxDepth = 3;
    const uint64_t r = Think(mainThread);
    EXPECT_GE(ResultScore(r), 15000);
    EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(r)));
    EXPECT_EQ(mainThread.tbPieces, 0);  // no more probes below the root
    // A drawn root keeps only drawing moves and reports 0: KRvKR, nothing hangs.
    Set("8/8/8/3rk3/8/8/8/KR6 w - - 0 1");
    const uint64_t d = Think(mainThread);
    EXPECT_EQ(ResultScore(d), 0);
    EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(d)));
}

}  // namespace
