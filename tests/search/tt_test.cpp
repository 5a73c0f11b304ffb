/*
 * Checks the hash table that keeps search results: which entries a probe may use, which one a
 * store replaces, how the table is sized and cleared, and how it is dumped to a text file. A key's
 * low bits pick an index, and the four entries from there on form its bucket, so neighbouring
 * buckets overlap and the last ones run past the nominal count. The table, the search age and the
 * stop flags are globals, so the fixture allocates a fresh table and resets them before each test.
 * Keys are made up to land in a chosen bucket, and scores often carry the entry's number so that a
 * hit shows which entry survived.
 */
#include "search/tt.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/keys.h"
#include "board/move.h"
#include "config/config.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// A power of two, so the index is the low ten bits of the key: 0xABCDEF goes to 0x1EF, which is
// 495.
constexpr uint64_t COUNT = 1024;
// Squares count from a1 = 0 along the ranks, so e2 is 1 * 8 + 4 = 12 and e4 is 28. The dump test
// relies on this move printing as e2e4.
const Move E2E4 = MoveWord(KIND_PAWN, 12, 28, 0);
const Move G1F3 = MoveWord(2, 6, 21, 0);

Position WithKey(uint64_t key) {
    Position p{};
    p.key = key;
    return p;
}

// The n-th key of the bucket at index: all share its low bits.
uint64_t KeyAt(uint64_t index, int n) { return index | (uint64_t(n + 1) << 40); }

class TTTest : public testing::Test {
   protected:
    // Allocation prints a line, which is captured and dropped. The stop flags have to be down,
    // because a store does nothing while either is up.
    void SetUp() override {
        testing::internal::CaptureStdout();
        AllocateTT(COUNT, 0);
        testing::internal::GetCapturedStdout();
        searchAge = 0;
        StopSearch = false;
        SearchAborted = false;
    }
    void TearDown() override {
        StopSearch = false;
        SearchAborted = false;
        // Lifts the limit a test may have set; otherwise the next test's allocation would be
        // refused or shrunk.
        tableAllocLimit = UINT64_MAX;
    }
    // With the defaults any stored depth is enough and ply 0 leaves mate scores unshifted, so a
    // test that only asks whether a key is present gets the plain stored score back.
    static int16_t Probe(uint64_t key, uint64_t* data, int depth = 0, int ply = 0, int alpha = -30000,
                         int beta = 30000) {
        return ProbeTT(WithKey(key), data, uint8_t(depth), uint8_t(ply), int16_t(alpha), int16_t(beta));
    }
    static void Store(uint64_t key, int depth, int bound, int score, Move move, int ply = 0) {
        StoreTT(WithKey(key), uint8_t(depth), uint8_t(ply), uint8_t(bound), int16_t(score), move);
    }
};

// A too shallow entry gives no score but still fills data, so its move can be used. The last key
// differs only in the lowest bit: its bucket is 494 to 497, which includes the entry at 495, and
// the full key comparison has to reject it.
TEST_F(TTTest, MissThenTooShallowStillGivesMove) {
    uint64_t data = 0;
    EXPECT_EQ(Probe(0xABCDEF, &data, 1), TT_MISS);
    Store(0xABCDEF, 3, BOUND_EXACT, 25, E2E4);
    EXPECT_EQ(Probe(0xABCDEF, &data, 4), TT_UNUSABLE);
    EXPECT_EQ(TTMove(data), E2E4);
    EXPECT_EQ(TTDepth(data), 3);
    EXPECT_EQ(Probe(0xABCDEF, &data, 3), 25);
    EXPECT_EQ(Probe(0xABCDEE, &data, 0), TT_MISS);
}

// Mate scores are stored relative to the node and turned back at the probing ply: 19990 stored at
// ply 4 is kept as 19994 and read at ply 6 as 19988. Negative scores mirror this. The shift begins
// at 19936; 19935 passes through unchanged.
TEST_F(TTTest, MateScoresCountFromTheNode) {
    struct Case {
        int stored, ply, kept, probePly, read;
    } cases[] = {
        {19990, 4, 19994, 6, 19988},    {-19990, 4, -19994, 6, -19988},
        {19935, 4, 19935, 6, 19935},  // not a mate score
        {-19935, 4, -19935, 6, -19935}, {19936, 0, 19936, 2, 19934},
    };
    uint64_t key = 77;
    for (const Case& c : cases) {
        // Adding a multiple of COUNT leaves the low bits at 77, so each case gets a new key in the
        // same bucket.
        key += COUNT * 5;
        Store(key, 5, BOUND_EXACT, c.stored, 0, c.ply);
        uint64_t data = 0;
        EXPECT_EQ(Probe(key, &data, 5, c.probePly), c.read) << c.stored;
        EXPECT_EQ(TTScore(data), c.kept) << c.stored;
    }
}

// The stored score is 50 throughout. An upper bound is usable when 50 <= alpha, a lower bound when
// 50 >= beta, equality included, and an exact score even outside the window. The result is the
// stored score, not the window's edge.
TEST_F(TTTest, BoundsDecideUsability) {
    struct Case {
        int bound, alpha, beta, expected;
    } cases[] = {
        {BOUND_UPPER, 60, 100, 50},          {BOUND_UPPER, 50, 100, 50},
        {BOUND_UPPER, 40, 100, TT_UNUSABLE}, {BOUND_LOWER, -100, 40, 50},
        {BOUND_LOWER, -100, 50, 50},         {BOUND_LOWER, -100, 60, TT_UNUSABLE},
        {BOUND_EXACT, 100, 200, 50},         {BOUND_NONE, -30000, 30000, TT_UNUSABLE},
    };
    for (const Case& c : cases) {
        uint64_t key = 0x5151 + uint64_t(c.bound) * 7;
        // Cases with the same bound share a key, so the entry of the previous case must go first.
        ClearTT(COUNT);
        Store(key, 8, c.bound, 50, G1F3);
        uint64_t data = 0;
        EXPECT_EQ(Probe(key, &data, 8, 0, c.alpha, c.beta), c.expected)
            << "bound " << c.bound << " alpha " << c.alpha << " beta " << c.beta;
        // The move and bound are delivered even where the score is unusable.
        EXPECT_EQ(TTMove(data), G1F3);
        EXPECT_EQ(TTBound(data), c.bound);
    }
}

TEST_F(TTTest, NullMoveKeepsTheMoveOfTheSameKeyOnly) {
    uint64_t data = 0;
    Store(KeyAt(9, 0), 2, BOUND_LOWER, 10, E2E4);
    // Same key without a move: depth and score are replaced, but the known move is carried over.
    Store(KeyAt(9, 0), 6, BOUND_EXACT, 30, 0);
    EXPECT_EQ(Probe(KeyAt(9, 0), &data, 6), 30);
    EXPECT_EQ(TTMove(data), E2E4);

    // Fill the bucket with older entries; the newcomer replaces one and keeps no move.
    searchAge = 1;
    for (int n = 1; n < 4; n++) Store(KeyAt(9, n), 2, BOUND_EXACT, 0, G1F3);
    searchAge = 2;
    // The bucket now holds ages 0, 1, 1, 1, so the victim is the age 0 entry with E2E4. That move
    // belongs to another key and must not pass to the newcomer.
    Store(KeyAt(9, 4), 2, BOUND_EXACT, 0, 0);
    EXPECT_EQ(Probe(KeyAt(9, 4), &data), 0);
    EXPECT_EQ(TTMove(data), 0u);
}

// The current age is 3 and the others are 1, 2, 1, so the first entry of age 1, number 1, goes.
// Its depth 9 does not protect it from a newcomer of depth 1.
TEST_F(TTTest, ReplacesTheSmallestOtherAge) {
    const int ages[4] = {3, 1, 2, 1};
    for (int n = 0; n < 4; n++) {
        searchAge = uint8_t(ages[n]);
        Store(KeyAt(20, n), 9, BOUND_EXACT, n, 0);
    }
    searchAge = 3;
    Store(KeyAt(20, 4), 1, BOUND_EXACT, 4, 0);
    uint64_t data;
    EXPECT_EQ(Probe(KeyAt(20, 1), &data), TT_MISS);
    for (int n : {0, 2, 3, 4}) EXPECT_EQ(Probe(KeyAt(20, n), &data), n) << n;
}

// With no older entry the depth decides: among 5, 2, 7, 2 the first 2 goes, which is tt[41].
TEST_F(TTTest, AllCurrentReplacesTheFirstShallowest) {
    const int depths[4] = {5, 2, 7, 2};
    for (int n = 0; n < 4; n++) Store(KeyAt(40, n), depths[n], BOUND_EXACT, n, 0);
    Store(KeyAt(40, 4), 9, BOUND_EXACT, 4, 0);
    uint64_t data;
    EXPECT_EQ(Probe(KeyAt(40, 1), &data), TT_MISS);
    for (int n : {0, 2, 3, 4}) EXPECT_EQ(Probe(KeyAt(40, n), &data), n) << n;
    // An entry stores its key XORed with its data, so the key comes back only when both words
    // belong together.
    EXPECT_EQ(tt[41].check.load() ^ tt[41].data.load(), KeyAt(40, 4));
}

// Each flag is raised alone, since either one has to block the store by itself.
TEST_F(TTTest, NothingStoredWhileStopping) {
    uint64_t data;
    StopSearch = true;
    Store(500, 4, BOUND_EXACT, 1, E2E4);
    StopSearch = false;
    SearchAborted = true;
    Store(500, 4, BOUND_EXACT, 1, E2E4);
    SearchAborted = false;
    EXPECT_EQ(Probe(500, &data), TT_MISS);
    for (uint64_t i = 0; i < COUNT + 4; i++) ASSERT_EQ(tt[i].check.load(), 0u);
}

// The bucket given as COUNT - 1 covers 1023 to 1026, three entries beyond the count. The key's own
// bucket starts at 0x167 = 359, so the ordinary probe misses what the one with a given index
// finds.
TEST_F(TTTest, GivenIndexReachesTheExtraEntries) {
    const Position p = WithKey(0x1234567);  // its own bucket is elsewhere
    for (int n = 0; n < 4; n++) {
        Position q = WithKey(p.key + uint64_t(n) * 3);
        StoreTTAt(COUNT - 1, q, 1, 1, BOUND_EXACT, int16_t(100 + n), 0);
    }
    uint64_t data;
    EXPECT_EQ(ProbeTT(p, &data, 1, 1, 20, 200), TT_MISS);
    EXPECT_EQ(ProbeTTAt(COUNT - 1, p, &data, 1, 1, 20, 200), 100);
    for (uint64_t i = COUNT - 1; i < COUNT + 3; i++) EXPECT_NE(tt[i].check.load(), 0u) << i;
    // Out of range indices are refused, not written past the table.
    StoreTTAt(COUNT, p, 1, 1, BOUND_EXACT, 5, 0);
    EXPECT_EQ(ProbeTTAt(COUNT + 3, p, &data, 1, 1, 20, 200), TT_MISS);
}

TEST_F(TTTest, ClearEmptiesTheExtraEntriesToo) {
    // Both words of every entry are made nonzero, so one left out by the clearing shows up.
    for (uint64_t i = 0; i < COUNT + 4; i++) {
        tt[i].data.store(i + 1);
        tt[i].check.store(~i);
    }
    ClearTT(COUNT);
    for (uint64_t i = 0; i < COUNT + 4; i++) {
        ASSERT_EQ(tt[i].data.load(), 0u) << i;
        ASSERT_EQ(tt[i].check.load(), 0u) << i;
    }
}

// At 16 bytes an entry, 100 MB holds about 6.5 million entries, rounded down to 2^22. Small sizes
// are raised to 2^20 entries. The printed size is the second argument as given, not the size of
// the table.
TEST(TTSize, MegabytesToEntries) {
    EXPECT_EQ(HashEntries(3), 1ULL << 20);
    EXPECT_EQ(HashEntries(1), 1ULL << 20);
    EXPECT_EQ(HashEntries(100), 1ULL << 22);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocateTT(HashEntries(3), 3), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Allocated 3 MB for the Hash Table\n");
    EXPECT_EQ(ttCount, 1ULL << 20);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tt) % 64, 0u);
}

TEST_F(TTTest, FailedAllocationFallsBackToSmallerTables) {
    // The request needs 16 MB. A 4 MB table is passed over as well, since its 2^18 entries fill
    // the limit before the extra ones are added; 2 MB gives 2^17. The result is 0 even though a
    // smaller table was obtained.
    tableAllocLimit = 4ULL << 20;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocateTT(1ULL << 20, 16), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Hash Table Memory Allocation Failed!\nAllocated 2 MB for the Hash Table\n");
    ASSERT_EQ(ttCount, 1ULL << 17);
    ClearTT(1ULL << 20);  // the size asked for must not overrun the smaller table
    uint64_t data;
    Store(0xFEED, 3, BOUND_EXACT, 7, E2E4);
    EXPECT_EQ(Probe(0xFEED, &data, 3), 7);

    // Not even the smallest table: the search runs without one.
    tableAllocLimit = 1000;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocateTT(1ULL << 20, 16), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Hash Table Memory Allocation Failed!\n", 0), 0u) << out;
    EXPECT_EQ(ttCount, 0u);
    // Without a table, stores, probes and clearing must all do nothing instead of touching memory.
    Store(0xFEED, 3, BOUND_EXACT, 7, E2E4);
    EXPECT_EQ(Probe(0xFEED, &data, 3), TT_MISS);
    StoreTTAt(0, WithKey(1), 1, 1, BOUND_EXACT, 100, 0);
    EXPECT_EQ(ProbeTTAt(0, WithKey(1), &data, 1, 1, 20, 200), TT_MISS);
    ClearTT(1ULL << 20);
}

// A table that would not leave the memory asked to be kept free counts as
// refused: a spare no process can have leaves no table at all, a small one
// the whole table. (The real limits are tried by the front end's tests.)
TEST_F(TTTest, AllocationLeavesTheSpareFree) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocateTT(1ULL << 16, 1, 1ULL << 62), 0);
    EXPECT_EQ(ttCount, 0u);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(AllocateTT(1ULL << 16, 1, 64ULL << 20), 1);
    EXPECT_EQ(ttCount, 1ULL << 16);
}

// Eight overlapping buckets with 64 keys each for four places keep the threads overwriting one
// another. Misses are fine. Key number 5 has score 6 and move 0x600, so a hit pairing one key with
// another's data is noticed.
TEST_F(TTTest, ThreadsSharingBucketsNeverReadAMixedEntry) {
    // Every key carries its own score and move; a hit with anything else is a torn entry.
    auto scoreOf = [](uint64_t key) { return int(key >> 40) % 1000; };
    auto moveOf = [](uint64_t key) { return Move(key >> 32); };
    std::vector<std::thread> threads;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20000; i++) {
                uint64_t key = KeyAt(uint64_t(i % 8), (i * 7 + t) % 64);
                Store(key, 1 + t, BOUND_EXACT, scoreOf(key), moveOf(key));
                uint64_t other = KeyAt(uint64_t(i % 8), (i * 3 + 1) % 64), data = 0;
                int16_t score = Probe(other, &data);
                if (score != TT_MISS && (score != scoreOf(other) || TTMove(data) != moveOf(other))) bad++;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
}

// Works in a temporary folder of its own, because the dump goes to a path relative to the current
// folder. The old folder is restored before the temporary one is deleted.
class DumpTest : public TTTest {
   protected:
    void SetUp() override {
        TTTest::SetUp();
        std::string pattern = testing::TempDir() + "corv_dump_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // mkdtemp fills in the name in place, so it is copied only afterwards.
        dir = pattern;
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldDir), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        TTTest::TearDown();
    }
    std::string dir;
    char oldDir[4096];
};

TEST_F(DumpTest, WritesOneLinePerIndex) {
    ASSERT_EQ(mkdir("DumpHash", 0755), 0);
    searchAge = 7;
    Store(2, 12, BOUND_LOWER, -35, E2E4);
    // The low ten bits are zero, and the top bit checks that keys print unsigned. The dump shows
    // the score as kept: 19990 at ply 3 becomes 19993.
    Store(0xFFFFFFFFFFFFFC00ULL, 1, BOUND_UPPER, 19990, 0, 3);  // index 0
    testing::internal::CaptureStdout();
    DumpTT(8, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tot: 8\n");

    std::ifstream in("DumpHash/dump.csv");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The heading plus eight entries, so index n is at lines[n + 1].
    ASSERT_EQ(lines.size(), 9u);
    char none[6];
    MoveToText(none, 0, 0);
    EXPECT_EQ(lines[0], "Key;Score;Depth;Age;Best;Flags;");
    EXPECT_EQ(lines[1], "18446744073709550592;19993;1;7;" + std::string(none) + ";2;");
    EXPECT_EQ(lines[3], "2;-35;12;7;e2e4;3;");
    EXPECT_EQ(lines[2], "0;0;0;0;" + std::string(none) + ";0;");
}

// The message has no line end of its own: the console's next prompt starts with one.
TEST_F(DumpTest, MissingFolderIsReported) {
    testing::internal::CaptureStdout();
    DumpTT(8, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File non trovato");
}

static std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An older dump is replaced as a whole.
TEST_F(DumpTest, ReplacesAnOlderDump) {
    ASSERT_EQ(mkdir("DumpHash", 0755), 0);
    // Far longer than the new dump, so a file that was not cut would show leftover x characters.
    std::ofstream("DumpHash/dump.csv") << std::string(100000, 'x') << "\n";
    testing::internal::CaptureStdout();
    DumpTT(2, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tot: 2\n");
    char none[6];
    MoveToText(none, 0, 0);
    const std::string empty = "0;0;0;0;" + std::string(none) + ";0;\n";
    EXPECT_EQ(Contents("DumpHash/dump.csv"), "Key;Score;Depth;Age;Best;Flags;\n" + empty + empty);
}

// Whatever is planted at the name, a link to a full device or to a file
// elsewhere, a second name of such a file, a FIFO or a folder: nothing is
// written there, the planted file keeps its bytes, no total is printed, and
// nothing blocks.
TEST_F(DumpTest, NothingButARegularFileOfItsOwnIsWritten) {
    ASSERT_EQ(mkdir("DumpHash", 0755), 0);
    const std::string elsewhere = dir + "/elsewhere.txt";
    const std::string keep = "someone else's file\n";
    struct Case {
        const char* what;
        int (*plant)(const std::string& elsewhere);
    } cases[] = {
        {"link to /dev/full", [](const std::string&) { return symlink("/dev/full", "DumpHash/dump.csv"); }},
        {"link to a file elsewhere",
         [](const std::string& e) { return symlink(e.c_str(), "DumpHash/dump.csv"); }},
        {"dangling link", [](const std::string&) { return symlink("/nonexistent/x", "DumpHash/dump.csv"); }},
        {"second name of a file", [](const std::string& e) { return link(e.c_str(), "DumpHash/dump.csv"); }},
        {"FIFO", [](const std::string&) { return mkfifo("DumpHash/dump.csv", 0644); }},
        {"folder", [](const std::string&) { return mkdir("DumpHash/dump.csv", 0755); }},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, so that damage from one case cannot show up in the next.
        std::ofstream(elsewhere) << keep;
        ASSERT_EQ(c.plant(elsewhere), 0) << c.what;
        testing::internal::CaptureStdout();
        DumpTT(8, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "File non trovato") << c.what;
        EXPECT_EQ(Contents(elsewhere), keep) << c.what;
        // Frees the name for the next plant, which fails on an existing one. It also shows that
        // the dump left the planted thing in place.
        EXPECT_TRUE(remove("DumpHash/dump.csv") == 0 || rmdir("DumpHash/dump.csv") == 0) << c.what;
    }
}

// A write that fails part way (here the file size limit; a full disk alike)
// is reported instead of the total, and the limit's signal does not end the
// process.
TEST_F(DumpTest, FailedWriteIsReportedInsteadOfTheTotal) {
    ASSERT_EQ(mkdir("DumpHash", 0755), 0);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again. The 1024 lines take at least 12
    // bytes each, well over 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStdout();
    DumpTT(ttCount, 0);
    // Restored before any check, so that the test program's own output is not cut short by the
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Error (dump not written): DumpHash/dump.csv: ", 0), 0u) << out;
    EXPECT_EQ(out.find("Tot:"), std::string::npos) << out;
}

}  // namespace
