// The engine at the edges of what its process is given: an output nobody
// reads any more, a per-user thread limit, and an input line far too long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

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

}  // namespace
