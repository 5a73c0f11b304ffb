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

}  // namespace
