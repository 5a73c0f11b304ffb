// What a search thread pays for a WDL probe of a table already in use: no lock, no allocation.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "tablebases/tbinternal.h"
#include "tbtest.h"

// Counts the heap allocations (malloc, calloc, realloc, and operator new through them)
// of the threads that ask for it. Sanitizer runtimes own malloc themselves, so their
// builds check only the lock.
static std::atomic<long> allocations{0};
static thread_local bool countAllocations = false;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t n) {
    if (countAllocations) allocations.fetch_add(1);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
    if (countAllocations) allocations.fetch_add(1);
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
    if (countAllocations) allocations.fetch_add(1);
    return __libc_realloc(p, n);
}
}
#endif

namespace {

using namespace tbtest;

TEST(TablebaseSearchPath, ReadyTableTakesNoLockAndNoAllocation) {
    InitQuiet(DATA + "/syzygy", DATA + "/syzygy");
    const char* fens[] = {"8/8/8/3k4/8/8/1R6/K7 w - - 0 1", "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1",
                          "8/8/8/8/8/k7/3P4/3K4 w - - 0 1", "8/8/8/8/8/k7/3P4/3K4 b - - 0 1"};
    static PositionStack stacks[4];
    for (int i = 0; i < 4; i++) {
        stacks[i].current = NewGame(stacks[i]);
        ASSERT_TRUE(ParseFen(stacks[i], fens[i], nullptr));
        int success;
        probeWdl(stacks[i].current, &success);  // first use sets the table up
        ASSERT_EQ(success, 1);
    }

    // With the set-up lock held elsewhere, a prober that needed it would never finish.
    std::atomic<bool> done{false};
    long counted = -1;
    tbMutex.lock();
    std::thread prober([&] {
        countAllocations = true;
        long before = allocations.load();
        for (int round = 0; round < 1000; round++)
            for (PositionStack& st : stacks) {
                int success;
                probeWdl(st.current, &success);
            }
        counted = allocations.load() - before;
        countAllocations = false;
        done = true;
    });
    for (int waited = 0; !done && waited < 60000; waited++) SleepMs(1);  // a guard against a deadlock
    EXPECT_TRUE(done.load()) << "the probe waited for the set-up lock";
    tbMutex.unlock();
    prober.join();
    EXPECT_EQ(counted, 0);
}

}  // namespace
