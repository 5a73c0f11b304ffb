// `corvanite bench`: a fixed-depth search of fixed positions on one thread.
// With one thread the node total is deterministic: it is the engine's signature.
#include "frontend/searchbench.h"

#include <cinttypes>

#include "board/fen.h"
#include "board/move.h"
#include "config/config.h"
#include "eval/pawntable.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/memory.h"
#include "search/search.h"
#include "search/tt.h"

// Chosen so that the whole run takes about ten seconds on the development machine.
static constexpr int BENCH_DEPTH = 11;
// A fixed table size: the node count depends on it.
static constexpr int BENCH_HASH_MB = 16;

// The node total is summed over this list, so adding, removing or editing an entry can change the
// signature, and totals from before and after such an edit don't compare.
static const char* const BENCH_FENS[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R b KQkq - 3 4",
    "rnbqkb1r/1p1p1ppp/p3pn2/8/3NP3/3B4/PPP2PPP/RNBQK2R w KQkq - 2 6",
    "r1bqkb1r/pppp1ppp/2n5/3Pp3/4n3/2P2N2/PP3PPP/RNBQKB1R b KQkq - 0 5",
    "rnbq1rk1/pppp1ppp/4pn2/8/1bPP4/2N1P3/PP3PPP/R1BQKBNR w KQ - 1 5",
    "r1bq1rk1/pppp1ppp/2n2n2/1B2p3/1b2P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - - 8 6",
    "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 1 6",
    "rnbqk2r/pp2ppbp/3p1np1/2pP4/4P3/5N2/PPP1BPPP/RNBQK2R w KQkq - 2 6",
    "rnbqk2r/ppp2ppp/4pn2/8/1bpPP3/2N2N2/PP3PPP/R1BQKB1R w KQkq - 1 6",
    "r1bqkbnr/pp1ppp1p/2n3p1/2p5/4P3/2N3P1/PPPP1PBP/R1BQK1NR b KQkq - 1 4",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/R4RK1 w - - 0 12",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 4 8",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 2 13",
    "3r1rk1/p1q2pbp/1pn1p1p1/2p1P3/2P2P2/1PN1B3/P1Q3PP/3R1RK1 w - - 3 19",
    "2kr3r/pp1q1ppp/2n1bn2/2bpp3/4P3/2PP1N2/PP1NBPPP/R1BQ1RK1 w - - 2 10",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 0 17",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    // Endgames.
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1",
    "8/8/1k6/8/2PK4/8/8/8 w - - 0 1",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/3k4/8/8/8/8/2QK4/8 w - - 0 1",
};

static constexpr int BENCH_COUNT = int(sizeof BENCH_FENS / sizeof BENCH_FENS[0]);

// Searches the benchmark positions on one thread; depth <= 0 takes the default.
int RunSearchBench(int depth) {
    // Zero and negative depths become BENCH_DEPTH before the cap below is applied, so 0 gives 11
    // and 100 gives 63. The cap also keeps the later uint8_t cast from wrapping: 300 would
    // otherwise turn into 44.
    if (depth <= 0) depth = BENCH_DEPTH;
    if (depth > 63) depth = 63;

    // These globals are shared with the rest of the program, so their values are kept here and put
    // back at the end. An early return added in between would leave the bench's settings in force.
    const uint8_t savedDepth = MaxDepth, savedThread = Thread;
    const int32_t savedPost = PostThinking, savedSyzygy = Syzygy;
    const uint32_t savedMode = ProtocolMode.load();
    // The search takes its limits from globals, not from arguments, so all of these must be set
    // before the first Think. The quiet mode keeps search lines out of the report.
    MaxDepth = uint8_t(depth);
    Thread = 1;
    PostThinking = 0;
    Syzygy = 0;
    ProtocolMode.store(MODE_QUIET);

    // Sized before the loop, since each ClearTT below works from ttCount.
    ResizeTT(BENCH_HASH_MB);
    EnsureHelperCaches(1);
    // Slot 0 is the one that belongs to a one-thread run, as in ClearTables of the UCI loop. The
    // reference is taken only after EnsureHelperCaches has provided for that slot.
    EvalCache& cache = helperThreads[0].evalCache;

    uint64_t totalNodes = 0, totalMs = 0;
    for (int i = 0; i < BENCH_COUNT; i++) {
        mainThread.current = NewGame(mainThread);
        // A rejected FEN is reported and adds neither nodes nor time; the run goes on and still
        // returns 0.
        if (!ParseFen(mainThread, BENCH_FENS[i], nullptr)) {
            Out("Position %2d: bad FEN %s\n", i + 1, BENCH_FENS[i]);
            continue;
        }
        // Both tables are emptied for each position. Entries left by the previous one would change
        // the node count and make it depend on the order of the list.
        ClearTT(ttCount);
        ClearPawnTable(cache);
        // The search gets its start time as it does from "go", but AllocateTime isn't called here:
        // the depth is meant to end the search, not a clock. The printed time is measured
        // separately with MonotonicMs.
        timeControl.start = NowMs();
        const uint64_t t0 = MonotonicMs();
        const uint64_t result = Think(mainThread);
        const uint64_t ms = MonotonicMs() - t0;
        const uint64_t nodes = NodeCount();
        // The text stays "0000" when the result carries no move. Six bytes hold the longest move
        // text, such as e7e8q, and its terminator.
        char text[6] = "0000";
        if (ResultMove(result)) MoveToText(text, ResultMove(result), mainThread.current->blackToMove);
        // A search that takes 0 ms is rated as if it took 1 ms, which avoids a division by zero:
        // 500 nodes then print as 500000 per second.
        Out("Position %2d/%d  %-5s %6d  nodes %10" PRIu64 "  time %6" PRIu64 " ms  nps %9" PRIu64 "\n", i + 1,
            BENCH_COUNT, text, int(ResultScore(result)), nodes, ms, nodes * 1000 / (ms ? ms : 1));
        totalNodes += nodes;
        totalMs += ms;
    }

    Out("\n===========================\n");
    Out("Total time (ms) : %" PRIu64 "\n", totalMs);
    // The rate comes from the sums, not from the mean of the rates above. Two searches of 1000
    // nodes in 10 ms and 30 ms give 2000 * 1000 / 40 = 50000.
    Out("Nodes/second    : %" PRIu64 "\n", totalNodes * 1000 / (totalMs ? totalMs : 1));
    Out("Nodes searched: %" PRIu64 "\n", totalNodes);

    MaxDepth = savedDepth;
    Thread = savedThread;
    PostThinking = savedPost;
    Syzygy = savedSyzygy;
    ProtocolMode.store(savedMode);
    return 0;
}
