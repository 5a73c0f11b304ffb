// Start-up, the mode line, and the command-line perft, bench and --version tools.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/perft.h"
#include "config/config.h"
#include "frontend/commands.h"
#include "frontend/commit.h"
#include "frontend/console.h"
#include "frontend/identity.h"
#include "frontend/output.h"
#include "frontend/searchbench.h"
#include "frontend/uci.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"

static const char* INI_NAME = "corvanite.ini";
static const char* RULE = "-------------------------------------------------------------------------------";

// `corvanite perft DEPTH [FEN]`: one "MOVE: COUNT" line per root move, then the total.
static int PerftCommand(int argc, char** argv) {
    char* end = nullptr;
    long depth = argc > 2 ? strtol(argv[2], &end, 10) : -1;
    if (argc < 3 || *end != '\0' || depth < 0 || depth > 20) {
        fprintf(stderr, "usage: corvanite perft DEPTH [FEN]\n");
        return 2;
    }
    std::string fen;
    for (int i = 3; i < argc; i++) {
        if (i > 3) fen += ' ';
        fen += argv[i];
    }
    mainThread.current = NewGame(mainThread);
    if (!fen.empty() && !ParseFen(mainThread, fen.c_str(), nullptr)) {
        fprintf(stderr, "Invalid FEN: %s\n", fen.c_str());
        return 2;
    }
    PerftDivide(mainThread, uint32_t(depth));
    return 0;
}

// The settings file: corvanite.ini in the working directory, else the one
// beside the executable, since GUIs start engines in folders of their own
// choosing, else the system's (/etc/corvanite/ on POSIX, where the package
// puts it); "" (the built-in defaults) when none is a regular file. A FIFO or
// a folder of that name is passed over: reading it could block start-up.
static std::string SettingsFile() {
    if (IsRegularFile(INI_NAME)) return INI_NAME;
    const std::string folder = ExecutableDir();
    const std::string beside = folder + INI_NAME;
    if (!folder.empty() && IsRegularFile(beside.c_str())) return beside;
    const std::string system = std::string(SystemSettingsDir()) + INI_NAME;
    return *SystemSettingsDir() && IsRegularFile(system.c_str()) ? system : "";
}

// `corvanite bench [DEPTH]`: the fixed search benchmark on one thread.
static int BenchCommand(int argc, char** argv) {
    int depth = 0;
    if (argc > 2) {
        char* end = nullptr;
        long d = strtol(argv[2], &end, 10);
        if (*end != '\0' || d < 1 || d > 63) {
            fprintf(stderr, "usage: corvanite bench [DEPTH 1..63]\n");
            return 2;
        }
        depth = int(d);
    }
    return RunSearchBench(depth);
}

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
    // The banner's version is fixed; the commit tells one build from another.
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        Out("%s %s (commit %s)\n", ENGINE_NAME, ENGINE_VERSION, ENGINE_COMMIT);
        return 0;
    }
    InitBoard();
    InstallSearchReport();
    if (argc > 1 && strcmp(argv[1], "perft") == 0) return PerftCommand(argc, argv);
    if (argc > 1 && strcmp(argv[1], "bench") == 0) return BenchCommand(argc, argv);

    Out("%s\n%s chess engine by %s\nVersion %s\n\n", RULE, ENGINE_NAME, ENGINE_AUTHOR, ENGINE_VERSION);
    LoadSettings(SettingsFile().c_str());
    mainThread.current = NewGame(mainThread);
    Out("%s\n\n", RULE);
    Out("enter 'console' for console mode... ");

    // Mode line: "uci" prefix, then a first "c", then a "quit" prefix; the rest is ignored.
    std::string line;
    bool promptOpen = true;
    while (ReadLine(line)) {
        if (line.empty()) continue;
        if (Prefix(line, "uci")) {
            // A GUI reads whole lines: its first answer must not share the prompt's line.
            if (promptOpen) Out("\n");
            promptOpen = false;
            ProtocolMode = MODE_UCI;
            if (UciLoop() == 1) return 0;
        } else if (line[0] == 'c') {
            ProtocolMode = MODE_CONSOLE;
            if (ConsoleLoop() == 1) return 0;
        } else if (Prefix(line, "quit")) {
            return 0;
        }
    }
    return 0;
}
