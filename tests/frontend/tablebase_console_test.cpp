// The console's tablebase commands with the repository's small tables.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/engine_process.h"

namespace {

// Drives the engine's console through scripted input and checks the text it prints for "probe" and
// "syzygy", along with the log files the self-test leaves behind. TablebaseIni builds the settings
// for a run, and Probe wraps one position in a whole engine run and returns the part of the output
// worth comparing. The self-test cases hand their folder over in CORV_TESTSYZYGY_DIR, which has to
// be set before RunEngine and is cleared after it so that no later run inherits it.
const std::string TABLES = std::string(CORV_SOURCE_DIR) + "/tests/tablebases/data/syzygy";

std::string TablebaseIni() {
    return "[ENGINE]\nThread=1\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy="
           "1\nwdlPath=" +
           TABLES + "\ndtzPath=" + TABLES + "\n";
}

// The reply to "probe" after setting the FEN.
std::string Probe(const std::string& fen) {
    RunResult r = RunEngine("c\nsetboard " + fen + "\nprobe\nq\n", TablebaseIni());
    EXPECT_EQ(r.status, 0);
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with a
    // string result. The count is exact, so a change in the number of tables found fails every
    // probe.
    EXPECT_NE(r.out.find("Found 5 tablebases.\n"), std::string::npos) << r.out;
    // The match keeps its leading line end, so expected texts that begin with one can match the
    // first line too. Without the heading the whole output is returned, for the failure message.
    size_t start = r.out.find("\nLegal moves:    ");
    return start == std::string::npos ? r.out : r.out.substr(start);
}

TEST(ConsoleTablebases, ProbeListsWonDrawnAndLostPositions) {
    // Twelve moves are legal, but the black king attacks the rook: only h4 to h8 and the guarded
    // f1 keep it, which matches the 6 moves expected.
    std::string won = Probe("8/8/8/8/8/8/6k1/4K2R w - - 0 1");
    EXPECT_NE(won.find("\nEGTB position:  1  (1=true, 0=false)\nDTZ:            19\nWDL:            2\n"
                       "TBScore:        15000\n\nEGTB moves:     6\nMove: h1h4   DTZ: 19\n"),
              std::string::npos)
        << won;
    // Four king moves and four knight moves are legal, and all eight hold the draw.
    std::string drawn = Probe("8/8/8/4k3/8/8/8/4KN2 w - - 0 1");
    EXPECT_NE(drawn.find("\nEGTB position:  1  (1=true, 0=false)\nDTZ:            0\nWDL:            0\n"
                         "TBScore:        0\n\nEGTB moves:     8\n"),
              std::string::npos)
        << drawn;
    // The rook checks along the first rank and the black king covers b2, leaving a1a2 as the only
    // move.
    std::string lost = Probe("8/8/8/8/8/2k5/8/K6r w - - 0 1");
    EXPECT_NE(lost.find("\nLegal moves:    1\nMove: a1a2\n"), std::string::npos) << lost;
    EXPECT_NE(lost.find("\nEGTB moves:     1\nMove: a1a2   DTZ: -4\n"), std::string::npos) << lost;
    EXPECT_NE(lost.find("WDL:            -2\nTBScore:        -15000\n"), std::string::npos) << lost;
    // Outside the tables: no ranking.
    std::string outside = Probe("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_NE(outside.find("\nEGTB position:  0  (1=true, 0=false)\n"), std::string::npos) << outside;
}

TEST(ConsoleTablebases, SelfTestCountsErrors) {
    std::string folder = MakeTempFolder();
    std::ifstream cases(std::string(CORV_SOURCE_DIR) + "/tests/tablebases/data/cases_3men.txt");
    std::string all((std::istreambuf_iterator<char>(cases)), std::istreambuf_iterator<char>());
    for (int i = 1; i <= 9; i++) {
        std::ofstream f(folder + "/TestCase_0" + std::to_string(i) + ".txt");
        f << all;
        // Only the last file gets the two bad lines, so each log can be compared with exactly one
        // line. The numbers after the FEN are DTZ, then WDL: 5 differs from 19, while 2 agrees, so
        // ErrorWDL.txt stays empty.
        if (i == 9)
            f << "8/8/8/8 w - -,0,0\n"
              << "8/8/8/8/8/8/6k1/4K2R w - - 0 1,5,2\n";
    }
    setenv("CORV_TESTSYZYGY_DIR", folder.c_str(), 1);
    RunResult r = RunEngine("c\nsyzygy\nq\n", TablebaseIni());
    unsetenv("CORV_TESTSYZYGY_DIR");
    EXPECT_EQ(r.status, 0);
    // Each file's name stands without a line end: the next file's clear, and
    // after the last one the closing line's own line end, follow it.
    EXPECT_NE(r.out.find("/TestCase_01.txt\x1b[2J"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/TestCase_09.txt\nSyzygy Test ended."), std::string::npos) << r.out;
    auto read = [&](const char* name) {
        std::ifstream in(folder + "/" + name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("ErrorWDL.txt"), "");
    EXPECT_EQ(read("ErrorDTZ.txt"), "8/8/8/8/8/8/6k1/4K2R w - - 0 1,5,2\n");  // DTZ is 19
    EXPECT_EQ(read("BadFEN.txt"), "8/8/8/8 w - -,0,0\n");

    // A missing test file ends the test with its message.
    std::string empty = MakeTempFolder();
    setenv("CORV_TESTSYZYGY_DIR", empty.c_str(), 1);
    RunResult missing = RunEngine("c\nsyzygy\nq\n", TablebaseIni());
    unsetenv("CORV_TESTSYZYGY_DIR");
    const std::string last = "File not found";  // the last words, without a line end
    // Checked first because the subtraction below is unsigned: an output shorter than the 14
    // characters would wrap around and make substr throw.
    ASSERT_GE(missing.out.size(), last.size());
    EXPECT_EQ(missing.out.substr(missing.out.size() - last.size()), last) << missing.out;
    EXPECT_EQ(missing.status, 1);
}

// The nine expected-value files against the shared tables, through the console command.
TEST(ConsoleTablebases, SelfTestOverTheSharedCasesFindsNoError) {
    const std::string shared = CORV_SHARED_DIR;
    if (!std::ifstream(shared + "/syzygy/KRvK.rtbw")) GTEST_SKIP() << "no reference data: Syzygy tables";
    if (!std::ifstream(shared + "/syzygy-cases/TestCase_09.txt"))
        GTEST_SKIP() << "no reference data: tablebase cases";
    // The cases are copied because the logs are written beside them, which leaves the shared
    // folder unchanged.
    std::string folder = MakeTempFolder();
    for (int i = 1; i <= 9; i++) {
        std::string name =
            "/TestCase_0";  // appended: on i686 g++ 12 warns (-Wrestrict) of a prefixed literal
        name += std::to_string(i) + ".txt";
        std::ifstream in(shared + "/syzygy-cases" + name);
        std::ofstream(folder + name) << in.rdbuf();
    }
    std::string ini =
        "[ENGINE]\nThread=1\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=1\n"
        "wdlPath=" +
        shared + "/syzygy\ndtzPath=" + shared + "/syzygy\n";
    setenv("CORV_TESTSYZYGY_DIR", folder.c_str(), 1);
    RunResult r = RunEngine("c\nsyzygy\nq\n", ini);
    unsetenv("CORV_TESTSYZYGY_DIR");
    EXPECT_EQ(r.status, 0);
    // Empty logs could also come from a run that stopped early, so the closing line must be there.
    EXPECT_NE(r.out.find("\nSyzygy Test ended."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Could not open"), std::string::npos) << r.out;
    for (const char* log : {"/ErrorWDL.txt", "/ErrorDTZ.txt", "/BadFEN.txt"}) {
        std::ifstream in(folder + log);
        // A log that was never created would read as empty text too, so it must open first.
        ASSERT_TRUE(in) << log;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "") << log;
    }
}

}  // namespace
