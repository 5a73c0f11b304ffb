// Console lines through the real console loop.
#include "frontend/console.h"
#include "fuzz/loop_fuzz.h"

// False to drop the line; may rewrite it to a cheaper form of the same command.
static bool Rewrite(std::string& line, int& searches) {
    long n = 0;
    if (line == "perft" || line == "syzygy" || line == "dump" || line == "see") return false;
    if (line == "go" && ++searches > FUZZ_SEARCHES) return false;
    if (line.compare(0, 2, "sd") == 0 && NumberAfter(line, "sd %i", &n) && n > FUZZ_DEPTH && n != 9999)
        line = "sd " + std::to_string(FUZZ_DEPTH);
    // A valid size gives a table of at least 16 MB: only the refusals stay.
    if (line.compare(0, 6, "memory") == 0 && NumberAfter(line, "memory %d", &n) && n >= 1 && n <= 8192)
        return false;
    if (line.compare(0, 6, "thread") == 0 && NumberAfter(line, "thread %i", &n) && n > 2) line = "thread 2";
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetEngine(MODE_CONSOLE);
    RunLoop(data, size, Rewrite, [] { ConsoleLoop(); });
    return 0;
}
