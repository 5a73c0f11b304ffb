// Every position of the expected-value files gets its DTZ and WDL value from the real tables.
#include <cstdlib>
#include <fstream>
#include <string>

#include "tbtest.h"

namespace {

using namespace tbtest;

// Bad FENs count in lines too, so the probes ran on lines minus badFen positions. firstError is
// set by a wrong value alone.
struct CaseResult {
    int lines = 0, wdlErrors = 0, dtzErrors = 0, badFen = 0;
    std::string firstError;
};

CaseResult RunCaseFile(const std::string& path) {
    CaseResult r;
    std::ifstream in(path);
    std::string line;
    static PositionStack st;
    st.current = NewGame(st);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // With no comma at all, a is npos and a + 1 wraps to 0, so b is npos as well and the line
        // is skipped, just like one with a single comma.
        size_t a = line.find(','), b = line.find(',', a + 1);
        if (b == std::string::npos) continue;
        r.lines++;
        std::string fen = line.substr(0, a);
        // atoi stops at the next comma: "fen,5,2" gives dtz 5 and wdl 2.
        int dtz = atoi(line.c_str() + a + 1), wdl = atoi(line.c_str() + b + 1);
        if (!ParseFen(st, fen.c_str(), nullptr)) {
            r.badFen++;
            continue;
        }
        int success;
        int gotWdl = probeWdl(st.current, &success);
        int gotDtz = probeDtz(st.current, &success);
        if (gotWdl != wdl) r.wdlErrors++;
        if (gotDtz != dtz) r.dtzErrors++;
        // A line wrong in both values raises both counters, but only the first bad line is kept
        // for the message.
        if ((gotWdl != wdl || gotDtz != dtz) && r.firstError.empty())
            r.firstError = line + " -> dtz " + std::to_string(gotDtz) + " wdl " + std::to_string(gotWdl);
    }
    return r;
}

// The three-men tables kept with the tests, against the three-men cases.
TEST(TablebaseSmallCases, EveryLineMatches) {
    InitQuiet(DATA + "/syzygy", DATA + "/syzygy");
    CaseResult r = RunCaseFile(DATA + "/cases_3men.txt");
    // The exact count makes a missing or shortened file fail, which the zero-error checks alone
    // would let through.
    EXPECT_EQ(r.lines, 247);
    EXPECT_EQ(r.badFen, 0);
    EXPECT_EQ(r.wdlErrors, 0) << r.firstError;
    EXPECT_EQ(r.dtzErrors, 0) << r.firstError;
}

class TablebaseCases : public testing::TestWithParam<int> {};

TEST_P(TablebaseCases, EveryLineMatches) {
    char name[32];
    // Parameter 3 gives "/TestCase_03.txt".
    snprintf(name, sizeof name, "/TestCase_%02d.txt", GetParam());
    std::string path = SHARED_CASES + name;
    if (!Exists(SHARED_TABLES)) GTEST_SKIP() << "no reference data: Syzygy tables";
    if (!Exists(path)) GTEST_SKIP() << "no reference data: tablebase cases";
    InitQuiet(SHARED_TABLES, SHARED_TABLES);
    CaseResult r = RunCaseFile(path);
    EXPECT_GT(r.lines, 0);
    EXPECT_EQ(r.badFen, 0);
    EXPECT_EQ(r.wdlErrors, 0) << r.firstError;
    EXPECT_EQ(r.dtzErrors, 0) << r.firstError;
}

// Range leaves out its end, so the files are 01 to 09.
INSTANTIATE_TEST_SUITE_P(Files, TablebaseCases, testing::Range(1, 10));

}  // namespace
