// The engine at the edges of what its process is given: an output nobody
// reads any more, a per-user thread limit, and an input line far too long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/engine_process.h"

namespace {

// Waits up to a minute for pid to end; its wait status, or -1 (then it is killed).
int WaitStatus(pid_t pid) {
    for (int i = 0; i < 6000; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A GUI that has closed its end of the engine's output while the engine's
// input stays open: the engine's first line finds no reader, and the engine
// ends with status 0 instead of dying of the signal or running on unheard.
TEST(ClosedOutput, EndsTheEngineWithStatusZero) {
    const std::string folder = MakeTempFolder();
    std::ofstream(folder + "/corvanite.ini") << SMALL_INI;
    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    close(out[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);  // as a GUI starts it: the test runner ignores the signal
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execl(CORV_BINARY, CORV_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(in[0]);
    const int status = WaitStatus(pid);
    close(in[1]);
    ASSERT_NE(status, -1) << "the engine ran on with nobody reading it";
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The resident memory of a process in kB, from its status file; -1 when unreadable.
long ResidentKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kb = -1;
            in >> kb;
            return kb;
        }
    return -1;
}

// A 200 MB line under a 400 MB address-space limit: refused with a message,
// the position set before it kept, and its memory given back.
TEST(LongLine, IsRefusedAndThePositionKept) {
    const std::string folder = MakeTempFolder();
    std::ofstream(folder + "/corvanite.ini") << SMALL_INI;
    // The sanitizers reserve terabytes of shadow memory: no such limit fits them.
    const std::string limit = SANITIZED ? "" : "ulimit -v 409600 && ";
    EngineSession s("/bin/sh", folder, {"-c", limit + "exec \"$0\"", CORV_BINARY});
    s.Send("uci");
    s.Send("position startpos moves e2e4");
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "") << s.Output();
    const long before = ResidentKb(s.Pid());

    // A position line of 200 MB, sent a megabyte at a time.
    s.SendRaw("position startpos moves");
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += " g1f3 g8f6 f3g1 f6g8";
    for (int i = 0; i < 200; i++) s.SendRaw(chunk);
    s.Send("");
    ASSERT_NE(s.WaitFor("line longer than"), "") << s.Output().substr(0, 4000);
    s.Send("isready");
    ASSERT_NE(s.WaitFor("readyok"), "");
    const long after = ResidentKb(s.Pid());
    EXPECT_LT(after - before, 4 * 1024) << before << " kB before, " << after << " kB after";

    // Black answers the position before the line: a man on rank 7 or 8 moves.
    s.Send("go depth 4");
    const std::string best = s.WaitFor("bestmove");
    ASSERT_GE(best.size(), 13u) << s.Output();
    EXPECT_TRUE(best[10] == '7' || best[10] == '8') << best;
    s.Send("quit");
    EXPECT_EQ(s.Wait(), 0) << s.Output();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A user id that no account and no process has, so that a thread limit
// counts this test's engine alone; -1 when none is found.
int FreeUid() {
    for (int uid = 61000 + getpid() % 4000, tries = 0; tries < 100; uid++, tries++) {
        if (getpwuid(uid)) continue;
        bool used = false;
        for (const auto& e : std::filesystem::directory_iterator("/proc")) {
            std::ifstream in(e.path() / "status");
            std::string word;
            while (in >> word)
                if (word == "Uid:") {
                    int real = -1;
                    in >> real;
                    used = used || real == uid;
                    break;
                }
            if (used) break;
        }
        if (!used) return uid;
    }
    return -1;
}

// Under a per-user thread limit that the helpers would fill, the timer and
// the pondering monitor keep the threads set aside for them before the
// helpers start: timed moves, a ponder hit and an infinite analysis all answer
// and "quit" ends with status 0. Holds whatever the timing, since no helper
// ever holds the kept threads.
TEST(ThreadLimit, EveryAnswerArrivesUnderAPerUserThreadLimit) {
    if (geteuid() != 0) GTEST_SKIP() << "a thread limit counts per user: running as another needs root";
    if (access("/usr/bin/setpriv", X_OK) != 0 || access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "no setpriv or prlimit (util-linux)";
    const int uid = FreeUid();
    if (uid < 0) GTEST_SKIP() << "no free user id found";
    const std::string id = std::to_string(uid);
    const std::string asOther = "/usr/bin/setpriv --reuid=" + id + " --regid=" + id + " --clear-groups ";
    if (system((asOther + "/bin/true").c_str()) != 0) GTEST_SKIP() << "cannot run as another user here";
    // The leak check at the end of a sanitized engine needs a thread of its own.
    if (SANITIZED) setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
    for (int limit = 3; limit <= 12; limit++) {
        // The engine and its settings where the other user can read them.
        const std::string folder = MakeTempFolder();
        std::filesystem::copy_file(CORV_BINARY, folder + "/corvanite");
        std::ofstream(folder + "/corvanite.ini")
            << "[ENGINE]\nThread=8\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";
        chmod(folder.c_str(), 0755);
        chmod((folder + "/corvanite.ini").c_str(), 0644);
        EngineSession s("/usr/bin/setpriv", folder,
                        {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/usr/bin/prlimit",
                         "--nproc=" + std::to_string(limit), "--", folder + "/corvanite"});
        const std::string what = "limit " + std::to_string(limit);
        ASSERT_EQ(PlayShortGame(s, 20000, 4), "") << what << "\n" << s.Output();
        s.Send("quit");
        EXPECT_EQ(s.Wait(), 0) << what << "\n" << s.Output();
        EXPECT_EQ(s.Output().find("Errore"), std::string::npos) << what << "\n" << s.Output();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    if (SANITIZED) unsetenv("LSAN_OPTIONS");
}

}  // namespace
