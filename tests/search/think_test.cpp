// Iterative deepening, the root search and the helper threads.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "search/time.h"
#include "search_fixture.h"

namespace {

class SearchThink : public SearchFixture {
   protected:
    // Searches fen to depth on the given number of threads.
    static uint64_t Search(const std::string& fen, int depth, int threads = 1) {
        Set(fen);
        MaxDepth = uint8_t(depth);
        Thread = uint8_t(threads);
        return Think(mainThread);
    }
};

const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// A game with no room left above it for a search line is answered without a
// search, with the move the search would fall back on.
TEST_F(SearchThink, GameTooLongForASearchPlaysTheLastRootMove) {
    Set(MIDDLEGAME);
    Position* late = mainThread.positionStack + (STACK_SIZE - SEARCH_RESERVE + 1);
    *late = *mainThread.current;
    late->historyPlies = 0;
    mainThread.current = late;
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(*late, list);
    MaxDepth = 4;
    testing::internal::CaptureStdout();
    const uint64_t r = Think(mainThread);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ResultMove(r), (end - 1)->move);
    EXPECT_EQ(NodeCount(), 0u);
    EXPECT_NE(out.find("playing the last root move"), std::string::npos) << out;
}

TEST_F(SearchThink, BestLineAndPonderMove) {
    const uint64_t r = Search(MIDDLEGAME, 6);
    ASSERT_TRUE(IsLegal(*mainThread.current, ResultMove(r)));
    ASSERT_GE(bestLine.length, 2);
    EXPECT_EQ(bestLine.moves[0], ResultMove(r));
    EXPECT_EQ(ponderMove, bestLine.moves[1]);
    // The whole line is playable.
    Position* p = mainThread.current;
    for (int i = 0; i < bestLine.length; i++) {
        ASSERT_TRUE(IsLegal(*p, bestLine.moves[i])) << "move " << i;
        p = MakeMove(p, bestLine.moves[i]);
    }
}

TEST_F(SearchThink, DeterministicOnOneThread) {
    uint64_t nodes[2], results[2];
    for (int i = 0; i < 2; i++) {
        ClearTT(ttCount);
        for (SearchThread& h : helperThreads) ClearPawnTable(h.evalCache);
        results[i] = Search(MIDDLEGAME, 7);
        nodes[i] = NodeCount();
    }
    EXPECT_GT(nodes[0], 0u);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(SearchThink, StopBeforeTheFirstIterationKeepsTheLastRootMove) {
    // The stop arrives as the first helper is being started.
    helperThreadCreate = [](pthread_t* t, size_t stack, void* (*f)(void*), void* arg) {
        StopSearch.store(true);
        return StartThread(t, stack, f, arg);
    };
    Set(MIDDLEGAME);
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(*mainThread.current, list);
    const uint64_t r = Search(MIDDLEGAME, 8);
    EXPECT_EQ(ResultMove(r), (end - 1)->move);
    EXPECT_EQ(ResultScore(r), 0);
    EXPECT_EQ(bestLine.length, 0);
    EXPECT_EQ(ponderMove, 0u);
}

// The iterations Think reported, and the deepest of them.
int reports = 0;
int deepestReport = 0;
void CountReport(const SearchThread& ctx, uint64_t, const PvLine&) {
    reports++;
    deepestReport = std::max(deepestReport, int(ctx.depth));
}

// A time that runs out before the first iteration is in (during it, or before
// the search began) ends the search right after that iteration: the answer is
// always a move the search chose, and no second iteration is started.
TEST_F(SearchThink, TimeUpBeforeTheFirstIterationEndsTheSearchAfterIt) {
    searchReport.iteration = CountReport;
    for (int threads : {1, 3}) {
        for (bool duringIt : {true, false}) {
            reports = deepestReport = 0;
            if (duringIt) {
                helperThreadCreate = [](pthread_t* t, size_t stack, void* (*f)(void*), void* arg) {
                    SpendTime();  // as the timer would find it
                    return StartThread(t, stack, f, arg);
                };
            } else {
                // Through the time manager: a move time of 0, up before Think starts.
                ProtocolMode.store(MODE_UCI);
                timeControl.start = NowMs();
                timeControl.moveTime = 0;
                testing::internal::CaptureStdout();
                AllocateTime(timeControl, 30);
                testing::internal::GetCapturedStdout();
                ProtocolMode.store(MODE_QUIET);
            }
            const uint64_t r = Search(MIDDLEGAME, 12, threads);
            RetireTimers();
            helperThreadCreate = StartThread;
            EXPECT_EQ(reports, 1) << threads << " " << duringIt;
            EXPECT_EQ(deepestReport, 1) << threads << " " << duringIt;
            ASSERT_GE(bestLine.length, 1) << threads << " " << duringIt;
            EXPECT_EQ(ResultMove(r), bestLine.moves[0]) << threads << " " << duringIt;
            EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(r)));
            // The search no longer holds a move: a spent time ends nothing now.
            EXPECT_FALSE(MoveChosen());
            SearchEnded();
            StopSearch.store(false);
        }
    }
    timeControl.moveTime = NO_TIME_LIMIT;
    searchReport = SearchReport{};
}

// A stop in the middle of an iteration cuts it off: its helper makes only a
// few more moves, and the iteration is not reported.
TEST_F(SearchThink, StopCutsTheRunningIteration) {
    static uint64_t nodesAtStop;
    nodesAtStop = 0;
    reports = deepestReport = 0;
    searchReport.iteration = CountReport;
    helperThreadCreate = [](pthread_t* t, size_t stack, void* (*f)(void*), void* arg) {
        const uint64_t before = NodeCount();
        const int started = StartThread(t, stack, f, arg);
        if (started == 0 && static_cast<SearchThread*>(arg)->depth == 9 && !nodesAtStop) {
            // Well inside an iteration of some 70,000 moves; a minute guards against a hang.
            for (int i = 0; i < 60000 && NodeCount() < before + 5000; i++) SleepMs(1);
            StopSearch.store(true);
            SearchAborted.store(true);
            nodesAtStop = NodeCount();
        }
        return started;
    };
    const uint64_t r = Search(MIDDLEGAME, 12);
    ASSERT_NE(nodesAtStop, 0u);
    EXPECT_LT(NodeCount() - nodesAtStop, 1000u);
    EXPECT_EQ(deepestReport, 8);
    EXPECT_EQ(ResultMove(r), bestLine.moves[0]);
    searchReport = SearchReport{};
}

// Several threads: every count returns a legal move and a line starting with it.
TEST_F(SearchThink, SmpThreadCountsReturnLegalMoves) {
    for (int threads : {1, 2, 4, 8}) {
        const uint64_t r = Search(MIDDLEGAME, 6, threads);
        EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(r))) << threads;
        EXPECT_EQ(bestLine.moves[0], ResultMove(r)) << threads;
        EXPECT_GT(NodeCount(), 0u);
    }
}

TEST_F(SearchThink, SmpHelperDepthsAndTables) {
    Set(MIDDLEGAME);
    Thread = 4;
    mainThread.rootEnd = GenerateLegal(*mainThread.current, mainThread.rootList);
    mainThread.alpha = -30000;
    mainThread.beta = 30000;
    mainThread.tbPieces = 0;
    for (SearchThread& h : helperThreads) h.killers[10][0] = h.history[0][1][2] = 7;
    uint64_t result = 0;
    PvLine line{};
    // Later iterations keep killers and history; odd helpers search the main depth, even ones one deeper.
    mainThread.depth = 2;
    SearchAborted.store(false);
    ASSERT_TRUE(RunHelpers(mainThread, &result, &line));
    for (int i = 1; i <= 4; i++) {
        const SearchThread& h = helperThreads[i - 1];
        EXPECT_EQ(h.depth, 2 + (i % 2 == 0)) << i;
        EXPECT_EQ(h.threadNumber, i);
        EXPECT_EQ(h.current - h.positionStack, mainThread.current - mainThread.positionStack);
        EXPECT_EQ(h.rootEnd - h.rootList, mainThread.rootEnd - mainThread.rootList);
        EXPECT_EQ(h.killers[10][0], 7u);
        EXPECT_EQ(h.history[0][1][2], 7);
    }
    EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(result)));
    // The first iteration of a search starts them empty.
    mainThread.depth = 1;
    SearchAborted.store(false);
    ASSERT_TRUE(RunHelpers(mainThread, &result, &line));
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(helperThreads[i - 1].killers[10][0], 0u) << i;
        EXPECT_EQ(helperThreads[i - 1].history[0][1][2], 0) << i;
    }
    // A stopped iteration has no winner.
    StopSearch.store(true);
    SearchAborted.store(false);
    EXPECT_FALSE(RunHelpers(mainThread, &result, &line));
}

// Helper stacks painted with a byte pattern before the helper starts, so that
// the deepest byte a search wrote can be found afterwards.
constexpr uint8_t PAINT = 0xA5;
struct PaintedStack {
    uint8_t* base = nullptr;
    size_t bytes = 0;
};
PaintedStack paintedStacks[MAX_THREADS];

int StartOnPaintedStack(pthread_t* t, size_t stack, void* (*f)(void*), void* arg) {
    PaintedStack& p = paintedStacks[static_cast<SearchThread*>(arg)->threadNumber - 1];
    if (!p.base) {
        p.bytes = ThreadStackBytes(stack);
        void* m = mmap(nullptr, p.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return EAGAIN;
        p.base = static_cast<uint8_t*>(m);
        memset(p.base, PAINT, p.bytes);
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, p.base, p.bytes);
    const int error = pthread_create(t, &attr, f, arg);
    pthread_attr_destroy(&attr);
    return error;
}

// Bytes of the stack that a search has written (stacks grow down).
size_t StackUsed(const PaintedStack& p) {
    size_t untouched = 0;
    while (untouched < p.bytes && p.base[untouched] == PAINT) untouched++;
    return p.bytes - untouched;
}

// A helper's stack holds the deepest lines with room to spare: deep searches
// of a middlegame and of two endgames with long lines (about 40 KB for 40
// plies in a release build, the move lists being the context's) use under a
// quarter of it. The deepest the search can go is bounded (alpha-beta to ply
// 64 with a few nested deepening frames, then quiescence to ply 128) at about
// 1 KB a ply, some 150 KB in all.
TEST_F(SearchThink, SmpHelperStackHoldsTheDeepestLines) {
    helperThreadCreate = StartOnPaintedStack;
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {MIDDLEGAME, 9},
        {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 36},  // locked pawns: lines to the ply limit
        {"8/8/1k6/8/8/1K6/1P6/8 w - - 0 1", 30},
    };
    size_t used = 0;
    int seldepth = 0;
    // One helper: two race each other, and in the locked-pawn case the race
    // sometimes took minutes on a busy machine; one searches the same tree
    // every run.
    for (const auto& c : cases) {
        Search(c.fen, c.depth, 1);
        used = std::max(used, StackUsed(paintedStacks[0]));
        seldepth = std::max(seldepth, int(helperThreads[0].seldepth));
    }
    printf("deepest helper stack: %zu KB of %zu KB, alpha-beta plies to %i\n", used >> 10,
           paintedStacks[0].bytes >> 10, seldepth);
    EXPECT_GE(seldepth, 36);
    EXPECT_LT(used, ThreadStackBytes(HELPER_STACK_BYTES) / 4);
    helperThreadCreate = StartThread;
    for (PaintedStack& p : paintedStacks)
        if (p.base) {
            munmap(p.base, p.bytes);
            p = PaintedStack{};
        }
}

TEST_F(SearchThink, SmpThreadCreationFailures) {
    const ThreadCreateFn hooks[] = {
        // No thread at all: the calling thread searches.
        [](pthread_t*, size_t, void* (*)(void*), void*) { return EAGAIN; },
        // Only the first two of four.
        [](pthread_t* t, size_t stack, void* (*f)(void*), void* arg) {
            return static_cast<SearchThread*>(arg)->threadNumber > 2 ? EAGAIN : StartThread(t, stack, f, arg);
        },
    };
    for (ThreadCreateFn hook : hooks) {
        helperThreadCreate = hook;
        testing::internal::CaptureStdout();
        const uint64_t r = Search(MIDDLEGAME, 5, 4);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(IsLegal(*mainThread.current, ResultMove(r)));
        EXPECT_EQ(bestLine.moves[0], ResultMove(r));
        EXPECT_GT(NodeCount(), 0u);
        EXPECT_NE(out.find("#DEBUG"), std::string::npos);
    }
}

}  // namespace
