// The registry: which materials are found, their facts, the hash, the directories.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tablebases/tbinternal.h"
#include "tbtest.h"

namespace {

using namespace tbtest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Registry record of the position's material and the number of hash slots that find it.
TbEntry* RecordOf(const char* fen, int* slots) {
    Game g(fen);
    EXPECT_TRUE(g.ok) << fen;
    TbEntry* e = findTable(materialKey(*g.pos(), 0));
    *slots = 0;
    for (int b = 0; b < TB_BUCKETS; b++)
        for (int i = 0; i < HSHMAX; i++) *slots += e && tbHash[b][i].ptr == e;
    return e;
}

TEST(TablebaseRegistry, NamesComeInTheirFixedOrder) {
    static char names[600][16];
    ASSERT_EQ(tablebaseNames(names, 600), 510);
    const char* first[] = {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK", "KQvKQ"};
    for (int i = 0; i < 6; i++) EXPECT_STREQ(names[i], first[i]);
    EXPECT_STREQ(names[509], "KPPPPvK");
    for (int i = 0; i < 510; i++)
        for (int j = i + 1; j < 510; j++) ASSERT_STRNE(names[i], names[j]);
}

TEST(TablebaseRegistry, CountsTheTablesOfAFolder) {
    InitQuiet(DATA + "/syzygy", DATA + "/syzygy");
    EXPECT_EQ(tablebaseCount(), 5);
    if (!Exists(SHARED_TABLES)) GTEST_SKIP() << "no reference data: Syzygy tables";
    CaptureStdout();
    initTablebases(SHARED_TABLES.c_str(), SHARED_TABLES.c_str());
    EXPECT_EQ(GetCapturedStdout(), "Found 47 tablebases.\n");
    EXPECT_EQ(tablebaseCount(), 47);
}

// A folder with a file for each of the 510 names fills both record arrays and no bucket overflows.
TEST(TablebaseRegistry, AllFiveHundredTenNames) {
    TempDir dir;
    static char names[510][16];
    tablebaseNames(names, 510);
    for (auto& n : names) WriteFile(dir.File(std::string(n) + ".rtbw"), "");
    CaptureStdout();
    initTablebases(dir.path.c_str(), dir.path.c_str());
    EXPECT_EQ(GetCapturedStdout(), "Found 510 tablebases.\n");
    EXPECT_EQ(wdlPieceCount, TBMAX_PIECE);
    EXPECT_EQ(wdlPawnCount, TBMAX_PAWN);
    EXPECT_LE(tablebaseBucketMax(), HSHMAX);

    // Material facts.
    struct Case {
        const char* fen;
        int slots, symmetric, hasPawns, encType, pawns0, pawns1;
    } cases[] = {
        {"k7/r7/8/8/8/8/R7/K7 w - - 0 1", 1, 1, 0, 0, 0, 0},   // KRvKR: one key
        {"k7/r7/8/8/8/8/Q7/K7 w - - 0 1", 2, 0, 0, 0, 0, 0},   // KQvKR: two keys
        {"k7/8/8/8/8/8/1QQ5/K7 w - - 0 1", 2, 0, 0, 2, 0, 0},  // KQQvK: only the kings unique
        {"k7/8/8/8/8/8/1QR5/K7 w - - 0 1", 2, 0, 0, 0, 0, 0},  // KQRvK
        {"k7/p7/8/8/8/8/P7/K7 w - - 0 1", 1, 1, 1, 0, 1, 1},   // KPvKP
        {"k7/p7/8/8/8/8/R7/K7 w - - 0 1", 2, 0, 1, 0, 1, 0},   // KRvKP: pawns exchanged
        {"k7/pp6/8/8/8/8/P7/K7 w - - 0 1", 2, 0, 1, 0, 1, 2},  // KPvKPP: fewer leads
        {"k7/p7/8/8/8/8/PP6/K7 w - - 0 1", 2, 0, 1, 0, 1, 2},  // KPPvKP: exchanged
    };
    for (const Case& c : cases) {
        int slots;
        TbEntry* e = RecordOf(c.fen, &slots);
        ASSERT_TRUE(e) << c.fen;
        EXPECT_EQ(slots, c.slots) << c.fen;
        EXPECT_EQ(e->symmetric, c.symmetric) << c.fen;
        EXPECT_EQ(e->hasPawns, c.hasPawns) << c.fen;
        EXPECT_EQ(e->ready.load(), 0) << c.fen;
        EXPECT_EQ(e->data.data, nullptr) << c.fen;
        if (!c.hasPawns) {
            EXPECT_EQ(static_cast<WdlPieceTable*>(e)->encType, c.encType) << c.fen;
        } else {
            EXPECT_EQ(static_cast<WdlPawnTable*>(e)->pawns[0], c.pawns0) << c.fen;
            EXPECT_EQ(static_cast<WdlPawnTable*>(e)->pawns[1], c.pawns1) << c.fen;
        }
    }
}

TEST(TablebaseRegistry, EnvironmentOverridesUpToNinetyNineCharacters) {
    std::string dir = DATA + "/syzygy";
    // A path of exactly 99 characters that still names the folder: "dir/./././..." padded with "/".
    std::string d99 = dir;
    while (d99.size() < 99) d99 += d99.size() + 2 <= 99 ? "/." : "/";
    ASSERT_EQ(d99.size(), 99u);
    setenv("RTBWDIR", d99.c_str(), 1);
    setenv("RTBZDIR", (d99 + "/").c_str(), 1);  // 100: ignored without a word
    CaptureStdout();
    initTablebases("", "");
    std::string out = GetCapturedStdout();
    unsetenv("RTBWDIR");
    unsetenv("RTBZDIR");
    EXPECT_EQ(out, "$WDLDIR loadedFound 5 tablebases.\n");
    EXPECT_EQ(tablebaseCount(), 5);
}

// An empty folder, from the settings or the environment, contributes nothing:
// its names would otherwise be looked up at the root of the file system. A
// FIFO of a table's name is passed over instead of blocking the registry.
TEST(TablebaseRegistry, EmptyFoldersAndFifosHoldNoTables) {
    setenv("RTBWDIR", "", 1);
    setenv("RTBZDIR", "", 1);
    CaptureStdout();
    initTablebases("", "");
    std::string out = GetCapturedStdout();
    unsetenv("RTBWDIR");
    unsetenv("RTBZDIR");
    EXPECT_EQ(out, "Found 0 tablebases.\n");
    EXPECT_FALSE(wdlDirectoryUsable);
    EXPECT_FALSE(dtzDirectoryUsable);

    TempDir dir;
    WriteFile(dir.File("KQvK.rtbw"), "");
    ASSERT_EQ(mkfifo(dir.File("KRvK.rtbw").c_str(), 0600), 0);
    CaptureStdout();
    initTablebases(dir.path.c_str(), dir.path.c_str());
    EXPECT_EQ(GetCapturedStdout(), "Found 1 tablebases.\n");
}

TEST(TablebaseRegistry, RefusesADirectoryLongerThanItsField) {
    unsetenv("RTBWDIR");
    unsetenv("RTBZDIR");
    std::string dir = DATA + "/syzygy";
    std::string d127 = dir, d128;
    while (d127.size() < 127) d127 += "/";
    d128 = d127 + "/";
    CaptureStdout();
    initTablebases(d127.c_str(), d127.c_str());
    EXPECT_EQ(GetCapturedStdout(), "Found 5 tablebases.\n");
    CaptureStdout();
    initTablebases(d128.c_str(), d128.c_str());
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("DTZ directory longer than 127 characters, not used: " + d128 + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("WDL directory longer than 127 characters, not used: " + d128 + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("Found 0 tablebases.\n"), std::string::npos);
    EXPECT_EQ(tablebaseCount(), 0);
    // Nothing is found, and nothing is read from a cut-off path.
    Game g("8/8/8/8/8/8/R7/K6k w - - 0 1");
    int success;
    probeWdl(g.pos(), &success);
    EXPECT_EQ(success, 0);
}

}  // namespace
