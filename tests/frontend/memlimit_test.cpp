// The engine under an address-space limit, as on shared hosts and in some
// containers: with the largest table asked for, the table makes room for
// every thread and table that comes after it, so that timed moves, a ponder
// and an infinite analysis all answer and "quit" ends with status 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/engine_process.h"

namespace {

TEST(MemoryLimit, EveryAnswerArrivesUnderAnAddressSpaceLimit) {
    // The sanitizers reserve terabytes of shadow memory: no such limit fits them.
    if (SANITIZED) GTEST_SKIP() << "sanitizer builds cannot run under an address-space limit";
    struct Case {
        int limitMb, threads, pawnMb;
    } cases[] = {
        {300, 2, 4},     // the shipped settings but for the table
        {560, 4, 4},     // more helpers
        {700, 2, 4},     // a 512 MB table and little beside it
        {1100, 24, 24},  // every thread and the largest pawn tables
    };
    for (const Case& c : cases) {
        const std::string folder = MakeTempFolder();
        std::ofstream(folder + "/corvanite.ini")
            << "[ENGINE]\nThread=" << c.threads << "\nHashSize=8192\nHashPawnSize=" << c.pawnMb
            << "\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";
        const std::string limit = std::to_string(c.limitMb * 1024);
        EngineSession s("/bin/sh", folder, {"-c", "ulimit -v " + limit + " && exec \"$0\"", CORV_BINARY});
        const std::string what = std::to_string(c.limitMb) + " MB, " + std::to_string(c.threads) + " threads";
        ASSERT_EQ(PlayShortGame(s, 2000, 5), "") << what << "\n" << s.Output();
        s.Send("quit");
        EXPECT_EQ(s.Wait(), 0) << what << "\n" << s.Output();
        // Every helper and timer got its thread.
        EXPECT_EQ(s.Output().find("could be created"), std::string::npos) << what << "\n" << s.Output();
        EXPECT_EQ(s.Output().find("Errore"), std::string::npos) << what << "\n" << s.Output();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace
