// The 64-slot DTZ cache: hits move to the front, a miss evicts the last slot and unmaps it.
#include "tablebases/tbinternal.h"
#include "tbtest.h"

namespace {

using namespace tbtest;

int Dtz(const char* fen) {
    Game g(fen);
    EXPECT_TRUE(g.ok);
    int success;
    int v = probeDtz(g.pos(), &success);
    EXPECT_NE(success, 0) << fen;
    return v;
}

TEST(TablebaseDtzCache, LeastRecentlyUsedTableIsEvictedAndUnmapped) {
    InitQuiet(DATA + "/syzygy", DATA + "/syzygy");
    const char* krk = "8/8/8/3k4/8/8/1R6/K7 w - - 0 1";
    const char* kqk = "8/8/8/3k4/8/8/1Q6/K7 w - - 0 1";
    int krkValue = Dtz(krk);
    ASSERT_GT(krkValue, 0);
    int mapped = tablebaseMappedFiles();  // KRvK's WDL and DTZ files
    ASSERT_NE(dtzCache[0].ptr, nullptr);

    // Push KRvK to the last slot behind 63 other (failed) materials.
    dtzCache[DTZ_ENTRIES - 1] = dtzCache[0];
    for (int i = 0; i < DTZ_ENTRIES - 1; i++)
        dtzCache[i] = DtzCacheSlot{uint64_t(i + 1), uint64_t(i + 1000), nullptr};

    // KQvK is not cached: a miss loads it into the front and moves every slot down by one.
    DtzCacheSlot middle = dtzCache[10];
    Game g(kqk);
    int kqkValue = Dtz(kqk);
    EXPECT_GT(kqkValue, 0);
    EXPECT_EQ(dtzCache[0].key1, materialKey(*g.pos(), 0));
    EXPECT_EQ(dtzCache[11].key1, middle.key1);
    // KRvK fell out: its DTZ file is unmapped (KQvK brought two files of its own).
    EXPECT_EQ(tablebaseMappedFiles(), mapped - 1 + 2);
    for (int i = 0; i < DTZ_ENTRIES; i++) EXPECT_NE(dtzCache[i].key1, uint64_t(0));

    // Asked again, KRvK is loaded again and gives the same value.
    EXPECT_EQ(Dtz(krk), krkValue);
    EXPECT_EQ(tablebaseMappedFiles(), mapped + 2);

    // A hit moves KQvK from slot 1 back to the front.
    EXPECT_EQ(Dtz(kqk), kqkValue);
    EXPECT_EQ(dtzCache[0].key1, materialKey(*g.pos(), 0));
    EXPECT_EQ(tablebaseMappedFiles(), mapped + 2);
}

}  // namespace
