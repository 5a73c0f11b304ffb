#include "frontend/perftbench.h"

#include <cinttypes>

#include "board/fen.h"
#include "board/perft.h"
#include "platform/platform.h"
#include "search/search.h"

// A position, its depth and its known count.
struct PerftRecord {
    const char* fen;
    uint32_t depth;
    uint64_t expected;
};

static const PerftRecord PERFT_POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 178633661},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6, 706045033},
    {"rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6", 3, 53392},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5, 164075551},
};

void RunPerftBenchmark() {
    // The first record's line follows on the same line, as the benchmark has always printed it.
    Out("Running benchmark. . .");
    uint64_t start = MonotonicMs();
    uint64_t total = 0;
    for (const PerftRecord& r : PERFT_POSITIONS) {
        mainThread.current = NewGame(mainThread);
        ParseFen(mainThread, r.fen, nullptr);
        uint64_t count = Perft(mainThread, r.depth);
        total += count;
        Out("Expected value:         %" PRIu64 "\n", r.expected);
        Out("Calculated value:       %" PRIu64 "\n\n", count);
    }
    double seconds = double(MonotonicMs() - start) / 1000.0;
    // A run too short to time reports its nodes as the rate of one second.
    uint64_t rate = seconds > 0 ? uint64_t(double(total) / seconds) : total;
    Out("\nTotal nodes:            %" PRIu64 "\n", total);
    Out("Raw nodes/s:            %" PRIu64 "\n", rate);
    Out("Total elapsed time:     %.2f s\n", seconds);
}
