#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace {

struct ThreadRun {
    uintptr_t frame;
    std::atomic<int>* waiting;     // every thread waits until this reaches 0, when set
    const volatile uint8_t* peek;  // a byte to read before anything is written, when set
    uint8_t seen;
    const volatile uint8_t* written;  // a byte of the block this thread filled
};

// Records its frame, reads the byte asked, fills a quarter megabyte of its
// stack, then waits for the others.
void* Body(void* arg) {
    ThreadRun& r = *static_cast<ThreadRun*>(arg);
    r.frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (r.peek) r.seen = *r.peek;
    volatile uint8_t block[256 << 10];
    memset(const_cast<uint8_t*>(block), 1, sizeof block);
    r.written = &block[sizeof block / 2];
    if (r.waiting) {
        r.waiting->fetch_sub(1);
        while (r.waiting->load() > 0) SleepMs(1);
    }
    return reinterpret_cast<void*>(uintptr_t(block[sizeof block - 1]));
}

// A thread started after another was joined runs on the same stack, whose
// pages keep what the last one wrote (they are not given back to be faulted in
// again); threads running at once each have their own, of the size asked, also
// more at once than are kept for reuse.
TEST(Threads, AJoinedThreadsStackServesTheNextAndLiveOnesHaveTheirOwn) {
    const size_t stack = 512 << 10;
    uintptr_t first = 0;
    const volatile uint8_t* written = nullptr;
    for (int i = 0; i < 50; i++) {
        ThreadRun r{0, nullptr, written, 0, nullptr};
        pthread_t t;
        ASSERT_EQ(StartThread(&t, stack, Body, &r), 0);
        void* result = nullptr;
        ASSERT_EQ(JoinThread(t, &result), 0);
        EXPECT_EQ(result, reinterpret_cast<void*>(1));
        if (i == 0) first = r.frame;
        EXPECT_EQ(r.frame, first) << "thread " << i;
        if (i > 0) {
            EXPECT_EQ(r.seen, 1) << "thread " << i;
        }
        written = r.written;
    }
    constexpr int N = 80;
    std::atomic<int> waiting{N};
    ThreadRun runs[N];
    pthread_t threads[N];
    for (int i = 0; i < N; i++) {
        runs[i] = ThreadRun{0, &waiting, nullptr, 0, nullptr};
        ASSERT_EQ(StartThread(&threads[i], stack, Body, &runs[i]), 0) << i;
    }
    for (int i = 0; i < N; i++) EXPECT_EQ(JoinThread(threads[i], nullptr), 0);
    for (int i = 0; i < N; i++)
        for (int j = 0; j < i; j++) {
            const uintptr_t gap =
                runs[i].frame > runs[j].frame ? runs[i].frame - runs[j].frame : runs[j].frame - runs[i].frame;
            EXPECT_GE(gap, size_t(256 << 10)) << i << " " << j;
        }
}

// A detached body: records its thread, then waits until its gate opens.
struct Gated {
    std::atomic<bool> ran{false}, open{false};
    pthread_t self{};
};
void* GatedBody(void* arg) {
    Gated& g = *static_cast<Gated*>(arg);
    g.self = pthread_self();
    g.ran.store(true);
    while (!g.open.load()) SleepMs(1);
    return nullptr;
}
void WaitUntilRan(const Gated& g) {
    while (!g.ran.load()) SleepMs(1);
}

// Detached bodies run on kept threads: the reserved ones, then new ones up to
// the most kept; past that a body waits, without holding up its caller, for
// the first thread whose body ends, and runs on that thread.
TEST(Threads, DetachedBodiesRunOnKeptThreadsAndWaitForOneWhenNoneIsLeft) {
    const size_t stack = 256 << 10;
    EXPECT_GE(ReserveDetachedThreads(2, stack), 2);
    // Static: a body may look at its gate once more after the test has ended.
    static Gated busy[MAX_DETACHED_THREADS], late, again[MAX_DETACHED_THREADS];
    for (Gated& g : busy) ASSERT_EQ(StartDetachedThread(stack, GatedBody, &g), 0);
    for (Gated& g : busy) WaitUntilRan(g);
    for (int i = 0; i < MAX_DETACHED_THREADS; i++)
        for (int j = 0; j < i; j++) EXPECT_FALSE(pthread_equal(busy[i].self, busy[j].self)) << i << " " << j;
    EXPECT_EQ(ReserveDetachedThreads(2, stack), MAX_DETACHED_THREADS);

    ASSERT_EQ(StartDetachedThread(stack, GatedBody, &late), 0);
    SleepMs(20);
    EXPECT_FALSE(late.ran.load()) << "ran although every kept thread was busy";
    busy[3].open.store(true);
    WaitUntilRan(late);
    EXPECT_TRUE(pthread_equal(late.self, busy[3].self));
    late.open.store(true);
    for (Gated& g : busy) g.open.store(true);
    // Every kept thread takes bodies again.
    for (Gated& g : again) ASSERT_EQ(StartDetachedThread(stack, GatedBody, &g), 0);
    for (Gated& g : again) WaitUntilRan(g);
    for (Gated& g : again) g.open.store(true);
    EXPECT_EQ(ReserveDetachedThreads(2, stack), MAX_DETACHED_THREADS);
}

}  // namespace
