// UCI lines through the real UCI loop (and the pondering monitor it starts).
#include <cstdlib>

#include "frontend/uci.h"
#include "fuzz/loop_fuzz.h"

// False to drop the line; a "go" keeps its words but asks for no deeper search than FUZZ_DEPTH.
static bool Rewrite(std::string& line, int& searches) {
    if (line.compare(0, 2, "go") != 0) return true;
    if (++searches > FUZZ_SEARCHES) return false;
    size_t at = line.find("depth");
    while (at != std::string::npos) {
        size_t value = line.find_first_not_of(' ', at + 5);
        if (value == std::string::npos) break;
        size_t stop = line.find(' ', value);
        std::string word = line.substr(value, stop == std::string::npos ? std::string::npos : stop - value);
        if (strtoll(word.c_str(), nullptr, 10) > FUZZ_DEPTH)
            line.replace(value, word.size(), std::to_string(FUZZ_DEPTH));
        at = line.find("depth", value);
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetEngine(MODE_UCI);
    RunLoop(data, size, Rewrite, [] { UciLoop(); });
    return 0;
}
