// The engine as GUIs start and drive it: whole first lines, the settings file
// found from any working folder, and the clock's decisions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_process.h"

namespace {

namespace fs = std::filesystem;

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

// Sends "uci" and "isready"; true when "readyok" came.
bool Ready(EngineSession& s) {
    s.Send("uci");
    s.Send("isready");
    return !s.WaitFor("readyok", 60).empty();
}

TEST(GuiStart, SettingsBesideTheBinaryWhenTheWorkingFolderHasNone) {
    Installed inst(IniWithHash(16));
    {
        EngineSession s(inst.bin + "/corvanite", inst.work, {});
        EXPECT_TRUE(Ready(s));
        EXPECT_NE(s.Output().find("Allocated 16 MB for the Hash Table\n"), std::string::npos) << s.Output();
        EXPECT_NE(s.Output().find("Thread allocated for lazySMP: 1\n"), std::string::npos);
        s.Send("quit");
        EXPECT_EQ(s.Wait(), 0);
    }
    // The working folder's own file comes first.
    std::ofstream(inst.work + "/corvanite.ini") << IniWithHash(32);
    {
        EngineSession s(inst.bin + "/corvanite", inst.work, {});
        EXPECT_TRUE(Ready(s)) << s.Output();
        EXPECT_NE(s.Output().find("Allocated 32 MB for the Hash Table\n"), std::string::npos) << s.Output();
    }
}

// A FIFO named corvanite.ini would block start-up for ever: it is passed over.
TEST(GuiStart, FifoSettingsFileIsPassedOver) {
    Installed inst(IniWithHash(16));
    ASSERT_EQ(mkfifo((inst.work + "/corvanite.ini").c_str(), 0600), 0);
    EngineSession s(inst.lib + "/corvanite", inst.work, {});
    EXPECT_TRUE(Ready(s));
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
// allocation line shows the clock's reserve kept. (Whether the answer then
// arrives in time is the machine's part: bench/answer_time.sh measures it.)
TEST(GuiClock, LastMoveBeforeTheControlLeavesTimeOnTheClock) {
    struct Case {
        const char* go;
        const char* allocation;
    } cases[] = {
        {"go wtime 3000 btime 3000 movestogo 1", "#DEBUG: Allocated Time: 284  myTime: 300 "},
        {"go wtime 500 btime 500 movestogo 1", "#DEBUG: Allocated Time: 44  myTime: 50 "},
        {"go wtime 100 btime 100 movestogo 1", "#DEBUG: Allocated Time: 4  myTime: 10 "},
    };
    for (const Case& c : cases) {
        EngineSession s(IniWithHash(16));
        s.Send("uci");
        s.Send("isready");
        ASSERT_NE(s.WaitFor("readyok"), "");
        s.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
        s.Send(c.go);
        ASSERT_NE(s.WaitFor("bestmove", 60), "") << c.go;
        EXPECT_NE(s.Output().find(c.allocation), std::string::npos) << c.go << "\n" << s.Output();
    }
}

// What one "go" printed, from `from` (the output's size before it was sent)
// on: its "info depth" lines and its bestmove line.
struct Answer {
    std::vector<std::string> infos;
    std::string best;
};
Answer AnswerFrom(const std::string& out, size_t from) {
    Answer a;
    std::istringstream lines(out.substr(from));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("info depth ", 0) == 0) a.infos.push_back(line);
        if (line.rfind("bestmove ", 0) == 0) {
            a.best = line.substr(
                9, line.find(' ', 9) == std::string::npos ? std::string::npos : line.find(' ', 9) - 9);
            break;
        }
    }
    return a;
}

// The first move of an info line's variation.
std::string FirstPvMove(const std::string& info) {
    const size_t at = info.find(" pv ");
    if (at == std::string::npos) return "";
    return info.substr(at + 4, info.find(' ', at + 4) - (at + 4));
}

// A move the search chose: a searched iteration reported it before the answer.
void ExpectSearchedAnswer(const Answer& a, const std::string& what) {
    ASSERT_FALSE(a.infos.empty()) << what;
    EXPECT_GE(atoi(a.infos.front().c_str() + 11), 1) << what << ": " << a.infos.front();
    EXPECT_EQ(a.best, FirstPvMove(a.infos.back())) << what << ": " << a.infos.back();
}

// A fixed time per move ends every search of a game, and every answer is a
// move the search chose; the console's "st" ends its search the same way.
// (When the time itself is kept is the timer's rule, held in the time tests,
// and the machine's part, measured by bench/answer_time.sh.)
TEST(GuiClock, FixedMoveTimeEndsEverySearchOfAGame) {
    EngineSession s(
        "[ENGINE]\nThread=2\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n");
    s.Send("uci");
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "");
    std::string position = "position startpos moves";
    for (int i = 0; i < 12; i++) {
        const int moveTime = i < 10 ? 300 : 1000;
        s.Send(position);
        const size_t from = s.Output().size();
        s.Send("go movetime " + std::to_string(moveTime));
        ASSERT_NE(s.WaitFor("bestmove", 60), "") << "move " << i + 1;
        const Answer a = AnswerFrom(s.Output(), from);
        ExpectSearchedAnswer(a, "move " + std::to_string(i + 1));
        position += ' ';
        position += a.best;
    }
    s.Send("quit");
    EXPECT_EQ(s.Wait(), 0);

    EngineSession c(IniWithHash(16));
    c.Send("console");
    c.Send("st 1");
    c.Send("go");
    ASSERT_NE(c.WaitFor("Bestmove:", 60), "");
    c.Send("q");
    EXPECT_EQ(c.Wait(), 0);
}

// A move time under the timer's reach (0 and 5 ms, both 0 cs) and a clock with
// nothing left to allot: the search ends as soon as its first iteration has
// chosen a move, never before, however late the machine runs it.
TEST(GuiClock, NoTimeToSpendAnswersTheFirstIterationsMove) {
    EngineSession s(
        "[ENGINE]\nThread=2\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n");
    s.Send("uci");
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "");
    const char* const gos[] = {"go movetime 0", "go movetime 5", "go wtime 122 btime 2"};
    for (int i = 0; i < 20; i++) {
        for (const char* go : gos) {
            s.Send(i % 2 ? "position startpos moves e2e4 e7e5" : "position startpos");
            const size_t from = s.Output().size();
            s.Send(go);
            ASSERT_NE(s.WaitFor("bestmove", 60), "") << go;
            const Answer a = AnswerFrom(s.Output(), from);
            ExpectSearchedAnswer(a, go);
            EXPECT_EQ(a.infos.size(), 1u) << go << "\n" << s.Output().substr(from);
        }
    }
    EXPECT_NE(s.Output().find("#DEBUG: Allocated Time: 0  myTime: 12 "), std::string::npos);
    s.Send("quit");
    EXPECT_EQ(s.Wait(), 0);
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
