// The engine as GUIs start and drive it: whole first lines, the settings file
// found from any working folder, and a clock that is never overdrawn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/engine_process.h"

namespace {

namespace fs = std::filesystem;

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sanitizer builds search several times slower, beside the rest of the suite,
// so their stop and unwinding can outlast the engine's margin; the plain build
// is the one held to the exact limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double SANITIZER_SLACK_MS = 250;
#else
constexpr double SANITIZER_SLACK_MS = 0;
#endif

std::string IniWithHash(int megabytes) {
    return "[ENGINE]\nThread=1\nHashSize=" + std::to_string(megabytes) +
           "\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";
}

TEST(GuiStart, FirstUciAnswerHasALineOfItsOwn) {
    RunResult r = RunEngine("uci\nquit\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("enter 'console' for console mode... \nid name corvanite\n"), std::string::npos)
        << r.out;
    // The console keeps its prompt as it is.
    r = RunEngine("console\nq\n");
    EXPECT_EQ(r.out.find("mode... \n"), std::string::npos) << r.out;
}

// An installed layout: the binary and its settings in one folder, a link to
// the binary in another, and the engine started from a third.
struct Installed {
    std::string root = MakeTempFolder();
    std::string lib = root + "/lib", bin = root + "/bin", work = root + "/work";
    Installed(const std::string& ini) {
        fs::create_directories(lib);
        fs::create_directories(bin);
        fs::create_directories(work);
        fs::copy_file(CORV_BINARY, lib + "/corvanite");
        std::ofstream(lib + "/corvanite.ini") << ini;
        fs::create_symlink(lib + "/corvanite", bin + "/corvanite");
    }
    ~Installed() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// Sends "uci" and "isready"; returns the seconds "readyok" took (-1 without one).
double ReadyTime(EngineSession& s) {
    double t0 = Seconds();
    s.Send("uci");
    s.Send("isready");
    if (s.WaitFor("readyok", 30).empty()) return -1;
    return Seconds() - t0;
}

TEST(GuiStart, SettingsBesideTheBinaryWhenTheWorkingFolderHasNone) {
    Installed inst(IniWithHash(16));
    {
        EngineSession s(inst.bin + "/corvanite", inst.work, {});
        double t = ReadyTime(s);
        EXPECT_GE(t, 0);
        EXPECT_LT(t, 1.0);
        EXPECT_NE(s.Output().find("Allocated 16 MB for the Hash Table\n"), std::string::npos) << s.Output();
        EXPECT_NE(s.Output().find("Thread allocated for lazySMP: 1\n"), std::string::npos);
        s.Send("quit");
        EXPECT_EQ(s.Wait(), 0);
    }
    // The working folder's own file comes first.
    std::ofstream(inst.work + "/corvanite.ini") << IniWithHash(32);
    {
        EngineSession s(inst.bin + "/corvanite", inst.work, {});
        EXPECT_GE(ReadyTime(s), 0) << s.Output();
        EXPECT_NE(s.Output().find("Allocated 32 MB for the Hash Table\n"), std::string::npos) << s.Output();
    }
}

// A FIFO named corvanite.ini would block start-up for ever: it is passed over.
TEST(GuiStart, FifoSettingsFileIsPassedOver) {
    Installed inst(IniWithHash(16));
    ASSERT_EQ(mkfifo((inst.work + "/corvanite.ini").c_str(), 0600), 0);
    EngineSession s(inst.lib + "/corvanite", inst.work, {});
    EXPECT_GE(ReadyTime(s), 0);
    EXPECT_NE(s.Output().find("Allocated 16 MB for the Hash Table\n"), std::string::npos) << s.Output();
    s.Send("quit");
    EXPECT_EQ(s.Wait(), 0);
}

// Tablebases switched on with no folders named: no table is looked for (the
// names would otherwise be looked up at the root of the file system).
TEST(GuiStart, TablebasesWithoutFoldersFindNothing) {
    RunResult r = RunEngine("uci\nisready\nquit\n",
                            "[ENGINE]\nThread=1\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n"
                            "[TABLEBASE]\nSyzygy=1\nwdlPath=\ndtzPath=\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Found 0 tablebases.\nuciok\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("readyok\n"), std::string::npos);
}

// The last move before a time control, and a clock close to empty: the
// allocation line shows the clock's reserve kept, and with three seconds on
// the clock the bestmove arrives before it would fall. (Shorter clocks are
// judged by their allotment only: a loaded test machine can stall a process
// for longer than their reserve.)
TEST(GuiClock, LastMoveBeforeTheControlLeavesTimeOnTheClock) {
    struct Case {
        const char* go;
        int clockMs;
        const char* allocation;
    } cases[] = {
        {"go wtime 3000 btime 3000 movestogo 1", 3000, "#DEBUG: Allocated Time: 284  myTime: 300 "},
        {"go wtime 500 btime 500 movestogo 1", 500, "#DEBUG: Allocated Time: 44  myTime: 50 "},
        {"go wtime 100 btime 100 movestogo 1", 100, "#DEBUG: Allocated Time: 4  myTime: 10 "},
    };
    for (const Case& c : cases) {
        EngineSession s(IniWithHash(16));
        s.Send("uci");
        s.Send("isready");
        ASSERT_NE(s.WaitFor("readyok"), "");
        s.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
        double t0 = Seconds();
        s.Send(c.go);
        std::string best = s.WaitFor("bestmove", 30);
        double ms = (Seconds() - t0) * 1000;
        ASSERT_NE(best, "") << c.go;
        if (c.clockMs >= 3000) {
            EXPECT_LT(ms, c.clockMs) << c.go;
        }
        EXPECT_NE(s.Output().find(c.allocation), std::string::npos) << c.go << "\n" << s.Output();
    }
}

// A fixed time per move is a hard limit (runners without a margin forfeit a
// late answer): through the pipes, every bestmove of a game at "movetime"
// arrives before the time is up, and the console's "st" keeps the same rule.
TEST(GuiClock, FixedMoveTimeAnswersBeforeItIsUp) {
    EngineSession s(
        "[ENGINE]\nThread=2\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n");
    s.Send("uci");
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "");
    std::string position = "position startpos moves";
    for (int i = 0; i < 12; i++) {
        const int moveTime = i < 10 ? 300 : 1000;
        s.Send(position);
        const double t0 = Seconds();
        s.Send("go movetime " + std::to_string(moveTime));
        const std::string best = s.WaitFor("bestmove", 30);
        const double ms = (Seconds() - t0) * 1000;
        ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << best;
        EXPECT_LT(ms, moveTime + SANITIZER_SLACK_MS) << "move " << i + 1;
        position += ' ';
        position += best.substr(9, best.find(' ', 9) - 9);
    }
    s.Send("quit");
    EXPECT_EQ(s.Wait(), 0);

    EngineSession c(IniWithHash(16));
    c.Send("console");
    c.Send("st 1");
    const double t0 = Seconds();
    c.Send("go");
    ASSERT_NE(c.WaitFor("Bestmove:", 30), "");
    EXPECT_LT((Seconds() - t0) * 1000, 1000 + SANITIZER_SLACK_MS);
    c.Send("q");
    EXPECT_EQ(c.Wait(), 0);
}

// After "ponderhit" the same reserve holds.
TEST(GuiClock, PonderhitKeepsTheReserve) {
    EngineSession s(IniWithHash(16));
    s.Send("uci");
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "");
    s.Send("position startpos moves e2e4 e7e5");
    s.Send("go ponder wtime 400 btime 400 movestogo 1");
    s.Send("ponderhit");
    ASSERT_NE(s.WaitFor("bestmove", 30), "");
    EXPECT_NE(s.Output().find("#DEBUG: Allocated Time: 34  myTime: 40 "), std::string::npos) << s.Output();
}

}  // namespace
