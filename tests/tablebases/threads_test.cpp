// Several search threads meeting a table nobody has used yet.
#include <atomic>
#include <thread>
#include <vector>

#include "tbtest.h"

namespace {

using namespace tbtest;

// Each round: a fresh registry, then threads that all probe one unused material at once.
TEST(TablebaseThreads, FirstUseMapsTheFileOnce) {
    struct Material {
        const char* fen;
        // Expected result from the side to move's view: the lone king facing a queen is to move in
        // the second entry, hence -2.
        int value;
    } materials[] = {
        {"8/8/8/3k4/8/8/1R6/K7 w - - 0 1", 2},
        {"8/8/8/3k4/8/8/1Q6/K7 b - - 0 1", -2},
        {"8/8/8/8/8/k7/3P4/3K4 w - - 0 1", 2},
        {"8/8/8/3k4/8/8/1N6/K7 w - - 0 1", 0},
    };
    const int THREADS = 4;
    // One stack per thread, so the threads share no position and meet only in the tablebase code.
    static PositionStack stacks[THREADS];
    for (int round = 0; round < 25; round++) {
        const Material& m = materials[round % 4];
        // Initialising again must bring the mapped count back to 0, otherwise later rounds would
        // not exercise first use.
        InitQuiet(DATA + "/syzygy", DATA + "/syzygy");
        ASSERT_EQ(tablebaseMappedFiles(), 0);
        for (PositionStack& st : stacks) {
            st.current = NewGame(st);
            ASSERT_TRUE(ParseFen(st, m.fen, nullptr));
        }
        std::atomic<int> waiting{THREADS};
        int values[THREADS], successes[THREADS];
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++)
            threads.emplace_back([&, t] {
                // Start gate: each thread counts itself down from 4 and spins until 0, so the
                // probes begin nearly together.
                waiting.fetch_sub(1);
                while (waiting.load() > 0) {
                }
                // Each thread writes only its own slot, and the joins come before the reads, so
                // the arrays need no lock.
                values[t] = probeWdl(stacks[t].current, &successes[t]);
            });
        for (std::thread& th : threads) th.join();
        for (int t = 0; t < THREADS; t++) {
            EXPECT_EQ(successes[t], 1) << m.fen;
            EXPECT_EQ(values[t], m.value) << m.fen;
        }
        EXPECT_EQ(tablebaseMappedFiles(), 1) << m.fen;
    }
}

}  // namespace
