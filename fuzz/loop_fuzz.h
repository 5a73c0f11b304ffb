// The console and UCI fuzz targets: the same start for every input, and lines rewritten only where
// they would make one input take long (deep searches, big tables, many threads, long self-tests).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "board/position.h"
#include "config/config.h"
#include "frontend/output.h"
#include "fuzz/fuzz_util.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"

constexpr int FUZZ_DEPTH = 2;     // the deepest search an input may ask for
constexpr int FUZZ_SEARCHES = 4;  // searches per input; later "go" lines are dropped

// The settings of a small engine, the same for every input. The commands that write files in
// the working folder are among those the rewrites drop.
inline void ResetEngine(uint32_t mode) {
    static bool once = (InitBoard(), InstallSearchReport(), true);
    (void)once;
    LoadSettings("");
    MaxDepth = 2;
    Thread = 1;
    HashSize = 1;
    HashSizeEntries = 1 << 12;  // far below what a setting gives: clearing it is most of a run
    HashPawnSize = 1;
    HashPawnEntries = 1 << 10;
    Book = 0;
    Syzygy = 0;
    ProtocolMode.store(mode);
    mainThread.current = NewGame(mainThread);
}

// The number after a word at the start of line as sscanf's %i reads it; false when none follows.
inline bool NumberAfter(const std::string& line, const char* format, long* value) {
    int n = 0;
    if (sscanf(line.c_str(), format, &n) != 1) return false;
    *value = n;
    return true;
}

// Runs the loop on the lines, after each has gone through rewrite (an empty result drops it).
template <typename Rewrite, typename Loop>
void RunLoop(const uint8_t* data, size_t size, Rewrite rewrite, Loop loop) {
    std::string text;
    int searches = 0;
    for (std::string& line : SplitLines(data, size)) {
        if (!rewrite(line, searches)) continue;
        text += line;
        text += '\n';
    }
    ResetLineInput(text.data(), text.size());
    loop();
    ResetLineInput(nullptr, 0);
}
