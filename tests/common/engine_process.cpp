/*
 * Forks a child process with its standard streams on two pipes and lets a test converse with it.
 * Input goes straight to the child, while its output gathers in one growing buffer that the
 * waiting calls fill and search. A mark in that buffer remembers how far earlier waits have
 * consumed it, so each wait sees what came after the last match. Whichever wait reaps the child
 * sets the stored pid to -1, which keeps the destructor from signalling a number the system may
 * have reused.
 */
#include "common/engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

const char* SMALL_INI =
    "[ENGINE]\nMaxDepth=63\nThread=1\nHashSize=16\nHashPawnSize=1\n"
    "[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";

// mkdtemp overwrites the X's in place, so it gets a writable, NUL-terminated copy of the template.
std::string MakeTempFolder() {
    std::string tmpl = testing::TempDir() + "corvXXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return std::string(buf.data());
}

static double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

EngineSession::EngineSession(const std::string& ini, const std::vector<std::string>& args) {
    folder = MakeTempFolder();
    ownsFolder_ = true;
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the engine starts.
    std::ofstream(folder + "/corvanite.ini") << ini;
    Start(CORV_BINARY, args);
}

EngineSession::EngineSession(const std::string& binary, const std::string& workFolder,
                             const std::vector<std::string>& args) {
    folder = workFolder;
    Start(binary, args);
}

void EngineSession::Start(const std::string& binary, const std::vector<std::string>& args) {
    // With SIGPIPE ignored, writing to an engine that has exited makes write fail, which ends the
    // loop in SendRaw, instead of killing the test program.
    signal(SIGPIPE, SIG_IGN);
    int inPipe[2], outPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(outPipe[1], 2);
        // If the child kept this write end, it would never see end of input after CloseInput.
        close(inPipe[1]);
        close(outPipe[0]);
        // A relative binary path is resolved after this chdir, hence against the work folder.
        // _exit skips the exit handlers and stdio buffers inherited from the test program.
        if (chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    in_ = inPipe[1];
    outFd_ = outPipe[0];
}

EngineSession::~EngineSession() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // The folder goes last, once the process is reaped and can no longer write there; the
    // error_code form keeps remove_all from throwing over a filesystem error.
    if (outFd_ >= 0) close(outFd_);
    std::error_code ignored;
    if (ownsFolder_) std::filesystem::remove_all(folder, ignored);
}

void EngineSession::Send(const std::string& line) { SendRaw(line + "\n"); }

void EngineSession::SendRaw(const std::string& text) {
    size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
        ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
}

void EngineSession::CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// False means timeout, end of output or error alike. The extra millisecond keeps a short positive
// wait from becoming zero: 0.0004 s gives 1 ms.
bool EngineSession::ReadSome(double timeoutSeconds) {
    pollfd p{outFd_, POLLIN, 0};
    int ms = timeoutSeconds <= 0 ? 0 : int(timeoutSeconds * 1000) + 1;
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    ssize_t n = read(outFd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, size_t(n));
    return true;
}

std::string EngineSession::WaitFor(const std::string& text, double timeoutSeconds) {
    double deadline = Now() + timeoutSeconds;
    for (;;) {
        size_t pos = out_.find(text, scanned_);
        if (pos != std::string::npos) {
            size_t b = out_.rfind('\n', pos);
            b = b == std::string::npos ? 0 : b + 1;
            size_t e = out_.find('\n', pos);
            // Continues after the whole matched line: in "a\nbestmove e2e4\n" the match is at 2,
            // the line ends at 15 and the next search starts at 16.
            scanned_ = e == std::string::npos ? out_.size() : e + 1;
            return out_.substr(b, e == std::string::npos ? std::string::npos : e - b);
        }
        double left = deadline - Now();
        if (left <= 0) return "";
        // Slices of at most 0.2 s let an engine's exit be noticed long before the deadline.
        if (!ReadSome(left < 0.2 ? left : 0.2) && pid_ > 0) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                // Output written just before the exit may still sit in the pipe, so it is drained
                // before giving up.
                while (ReadSome(0)) {
                }
                if (out_.find(text, scanned_) == std::string::npos) return "";
            }
        }
    }
}

int EngineSession::Wait(double timeoutSeconds) {
    double deadline = Now() + timeoutSeconds;
    while (Now() < deadline) {
        // Reading while waiting keeps the pipe from filling up, which would block the engine in a
        // write and prevent its exit.
        ReadSome(0.05);
        int status;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            while (ReadSome(0)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return -1;
}

RunResult RunEngine(const std::string& input, const std::string& ini, const std::vector<std::string>& args,
                    int timeoutSeconds) {
    EngineSession s(ini, args);
    s.SendRaw(input);
    s.CloseInput();
    int status = s.Wait(timeoutSeconds);
    return RunResult{s.Output(), status, status == -1};
}

std::string PlayShortGame(EngineSession& s, int ponderBtime, int infiniteDepth) {
    const std::string ponder = "go ponder wtime 2000 btime " + std::to_string(ponderBtime);
    const std::string depth = "info depth  " + std::to_string(infiniteDepth);
    struct Step {
        std::vector<std::string> send;
        std::string waitFor;
    } steps[] = {
        {{"uci", "isready"}, "readyok"},
        {{"position startpos", "go wtime 2000 btime 2000"}, "bestmove"},
        {{"position startpos moves e2e4", "go wtime 2000 btime 2000"}, "bestmove"},
        {{"position startpos moves e2e4 e7e5", ponder}, "Start tPonderUCIMonitor"},
        {{"ponderhit"}, "bestmove"},
        {{"position startpos moves e2e4 e7e5 g1f3", "go infinite"}, depth},
        {{"stop"}, "bestmove"},
    };
    // Each wait consumes its "bestmove" line, so an earlier answer cannot satisfy a later step.
    for (const Step& step : steps) {
        for (const std::string& line : step.send) s.Send(line);
        if (s.WaitFor(step.waitFor, 60).empty()) return step.waitFor;
    }
    return "";
}
