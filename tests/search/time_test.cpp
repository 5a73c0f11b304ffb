#include "search/time.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"

namespace {

TimeControl Clock(int own, int opponent, int increment, int movesToGo) {
    TimeControl tc{};
    tc.suddenDeath = 20;
    tc.moreTime = 5;
    tc.lessTime = 5;
    tc.fastGame = 5;
    tc.fastOpening = 15;
    tc.moveTime = NO_TIME_LIMIT;
    tc.ownTime = own;
    tc.opponentTime = opponent;
    tc.increment = increment;
    tc.movesToGo = movesToGo;
    tc.start = NowMs();
    return tc;
}

// Allocates with the output captured; returns the output.
std::string Allocate(TimeControl& tc, int moveNumber, int* divisor) {
    testing::internal::CaptureStdout();
    *divisor = AllocateTime(tc, moveNumber);
    return testing::internal::GetCapturedStdout();
}

// True once StopSearch is up; gives up only after a minute.
bool Stops() {
    for (int i = 0; i < 60000 && !StopSearch.load(); i++) SleepMs(1);
    return StopSearch.load();
}

class TimeTest : public testing::Test {
   protected:
    void SetUp() override { ProtocolMode = MODE_CONSOLE; }
    void TearDown() override {
        // An untimed console allocation retires every timer still running and
        // leaves the flags clear for whatever test comes next.
        ProtocolMode = MODE_CONSOLE;
        TimeControl tc = Clock(NO_TIME_LIMIT, NO_TIME_LIMIT, 0, 0);
        int divisor;
        Allocate(tc, 0, &divisor);
        SearchEnded();
        SearchAborted = false;
    }
};

TEST_F(TimeTest, AllocationExamples) {
    struct Case {
        int own, opponent, increment, movesToGo, moveNumber, divisor, allocated;
    } cases[] = {
        {30000, 30000, 0, 0, 30, 20, 1500}, {30000, 30000, 0, 0, 10, 35, 857},
        {1400, 2000, 100, 0, 30, 30, 146},   // increment added: 1400 - 46 - 100 > 500
        {600, 600, 100, 0, 30, 25, 22},      // 600 - 24 - 100 is not above 500; short: 2 off
        {12000, 9000, 0, 40, 5, 0, 300},     // moves to go
        {40000, 30000, 0, 0, 30, 15, 2666},  // ahead on the clock
    };
    for (const Case& c : cases) {
        TimeControl tc = Clock(c.own, c.opponent, c.increment, c.movesToGo);
        int divisor;
        Allocate(tc, c.moveNumber, &divisor);
        EXPECT_EQ(divisor, c.divisor) << c.own << " move " << c.moveNumber;
        EXPECT_EQ(tc.allocatedTime, c.allocated) << c.own << " move " << c.moveNumber;
        EXPECT_FALSE(StopSearch.load());
    }
}

TEST_F(TimeTest, PrintsTheAllocation) {
    TimeControl tc = Clock(30000, 30000, 0, 0);
    int divisor;
    EXPECT_EQ(Allocate(tc, 30, &divisor), "#DEBUG: Allocated Time: 1500  myTime: 30000 moveSpeed 20\n");
}

TEST_F(TimeTest, DivisorNeverBelowOne) {
    TimeControl tc = Clock(1000, 500, 300, 0);
    tc.suddenDeath = 10;
    tc.moreTime = 15;
    int divisor;
    Allocate(tc, 30, &divisor);
    EXPECT_EQ(divisor, 1);
    EXPECT_EQ(tc.allocatedTime, 949);  // the whole clock less its reserve and the timer's centisecond
}

// The last move before a time control, and a clock close to empty: the move
// never spends the clock's reserve (5%, at least 5 cs, at most half), and
// short moves leave their overhead.
TEST_F(TimeTest, AllocationLeavesTheClocksReserve) {
    struct Case {
        int own, increment, movesToGo, allocated;
    } cases[] = {
        {300, 0, 1, 284},     // 40 moves in 3 s, the last one
        {300, 0, 40, 5},      // and the first one: a short move pays its overhead
        {50, 0, 1, 44},       // 5 moves in 0.5 s, the last one
        {10, 0, 1, 4},        // 100 ms left: half, less the timer's centisecond
        {1, 0, 1, 0},         // 10 ms left
        {0, 0, 1, 0},         // nothing left
        {-20, 0, 1, 0},       // an overdrawn clock: the first poll stops
        {3000, 300, 0, 450},  // sudden death with increment keeps its formula
        {12000, 0, 40, 300},  // far from the control: untouched
    };
    for (const Case& c : cases) {
        TimeControl tc = Clock(c.own, c.own, c.increment, c.movesToGo);
        int divisor;
        Allocate(tc, 30, &divisor);
        EXPECT_EQ(tc.allocatedTime, c.allocated) << c.own << "/" << c.movesToGo;
    }
}

TEST_F(TimeTest, OpponentShortOfTimeEndsPondering) {
    for (int opponent : {1199, 1200}) {
        ponderAllowed = 1;
        ponderWait = 1;
        TimeControl tc = Clock(30000, opponent, 0, 0);
        int divisor;
        Allocate(tc, 30, &divisor);
        EXPECT_EQ(ponderAllowed.load(), opponent > 1199) << opponent;
        EXPECT_EQ(ponderWait.load(), opponent > 1199) << opponent;
    }
    ponderAllowed = 0;
    ponderWait = 0;
}

TEST_F(TimeTest, TimerStopsOnMoveTimeOrAllocatedTime) {
    struct Case {
        uint32_t mode;
        int moveTime, own, movesToGo;
    } cases[] = {
        {MODE_UCI, 5, NO_TIME_LIMIT, 0},      // move time
        {MODE_UCI, NO_TIME_LIMIT, 100, 100},  // allocated time of 1 cs
        {MODE_CONSOLE, 5, NO_TIME_LIMIT, 0},  // console with "st"
    };
    for (const Case& c : cases) {
        ProtocolMode = c.mode;
        SearchAborted = false;
        TimeControl tc = Clock(c.own, NO_TIME_LIMIT, 0, c.movesToGo);
        tc.moveTime = c.moveTime;
        int divisor;
        Allocate(tc, 30, &divisor);
        MoveChosen();  // the search holds a move
        EXPECT_TRUE(Stops()) << c.moveTime;
        EXPECT_TRUE(SearchAborted.load()) << c.moveTime;
    }
}

// A fixed move time stops the search 30 ms early, or at its half when it is
// too short for that, so that the answer is out before the time is up; the
// allotment keeps its whole centiseconds; the earlier limit wins.
TEST_F(TimeTest, MoveTimeStopsBeforeItIsUp) {
    struct Case {
        uint32_t elapsed;
        int moveTime, allocated;
        bool up;
    } cases[] = {
        {269, 30, NO_TIME_LIMIT, false},  {270, 30, NO_TIME_LIMIT, true},   // 300 ms
        {969, 100, NO_TIME_LIMIT, false}, {970, 100, NO_TIME_LIMIT, true},  // 1 s
        {29, 6, NO_TIME_LIMIT, false},    {30, 6, NO_TIME_LIMIT, true},     // 60 ms: still 30 early
        {19, 4, NO_TIME_LIMIT, false},    {20, 4, NO_TIME_LIMIT, true},     // 40 ms: its half
        {0, 0, NO_TIME_LIMIT, true},                                        // no time at all
        {109, NO_TIME_LIMIT, 10, false},  {110, NO_TIME_LIMIT, 10, true},   // allotment of 10 cs, as before
        {9, NO_TIME_LIMIT, 0, false},     {10, NO_TIME_LIMIT, 0, true},     // 0 cs: the first tick
        {4969, 500, 2000, false},         {4970, 500, 2000, true},  // 5 s move time over 20 s allotted
        {1009, 500, 100, false},          {1010, 500, 100, true},   // the allotment first
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeIsUp(c.elapsed, c.moveTime, c.allocated), c.up)
            << c.elapsed << " ms, move time " << c.moveTime << ", allotted " << c.allocated;
}

// A search that begins only after its time ran out clears the flags as it
// begins: the spent timer raises them again until it is retired.
TEST_F(TimeTest, SpentTimeStaysSpentUntilTheTimerIsRetired) {
    ProtocolMode = MODE_UCI;
    TimeControl tc = Clock(0, NO_TIME_LIMIT, 0, 1);  // nothing to spend
    int divisor;
    Allocate(tc, 30, &divisor);
    MoveChosen();
    ASSERT_TRUE(Stops());
    StopSearch = false;
    SearchAborted = false;
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(SearchAborted.load());
    RetireTimers();
    SleepMs(5);
    StopSearch = false;
    SleepMs(50);
    EXPECT_FALSE(StopSearch.load());
}

// A time that is up before the search has a move of its own stops nothing: the
// search ends as soon as its first iteration is in, whether the time ran out
// before (MoveChosen says so) or after (the timer stops it).
TEST_F(TimeTest, SpentTimeWaitsForTheFirstChosenMove) {
    ProtocolMode = MODE_UCI;
    for (int moveTime : {0, 1}) {  // move times of 0 and 10 ms: up at once
        TimeControl tc = Clock(NO_TIME_LIMIT, NO_TIME_LIMIT, 0, 0);
        tc.moveTime = moveTime;
        int divisor;
        Allocate(tc, 30, &divisor);
        SleepMs(30);  // the timer's polls find the time up
        EXPECT_FALSE(StopSearch.load()) << moveTime;
        EXPECT_FALSE(SearchAborted.load()) << moveTime;
        EXPECT_TRUE(MoveChosen()) << moveTime;
        EXPECT_TRUE(Stops()) << moveTime;
        SearchEnded();
        RetireTimers();
        StopSearch = false;
        SearchAborted = false;
    }
    // A clock whose share, or what its reserve leaves, is under a centisecond
    // has nothing to allot: spent from the start. A share that only the short
    // move's overhead takes to 0 still waits for the timer's first tick.
    struct Case {
        int own, opponent, movesToGo;
        bool spent;
    } cases[] = {
        {0, 0, 0, true},           // an empty clock
        {12, 0, 0, true},          // 120 ms: a share of 12 / 35 cs
        {2, 2, 1, true},           // 20 ms before the control: the reserve leaves nothing
        {100, 100, 0, false},      // 1 s: a share of 2 cs, 0 after the overhead
        {30000, 30000, 0, false},  // plenty
    };
    int divisor;
    for (const Case& c : cases) {
        TimeControl tc = Clock(c.own, c.opponent, 0, c.movesToGo);
        Allocate(tc, 10, &divisor);
        EXPECT_EQ(MoveChosen(), c.spent) << c.own << "/" << c.movesToGo << ", allotted " << tc.allocatedTime;
        SearchEnded();
    }
    TimeControl empty = Clock(0, NO_TIME_LIMIT, 0, 0);
    // A retired time is forgotten: a search that follows unclocked is not ended by it.
    Allocate(empty, 30, &divisor);
    RetireTimers();
    EXPECT_FALSE(MoveChosen());
    SearchEnded();
}

TEST_F(TimeTest, NoTimerForAnUntimedConsoleSearch) {
    TimeControl tc = Clock(100, NO_TIME_LIMIT, 0, 100);  // 1 cs allocated, but no timer
    int divisor;
    Allocate(tc, 0, &divisor);
    SleepMs(100);
    EXPECT_FALSE(StopSearch.load());
}

TEST_F(TimeTest, EarlierTimerDoesNotStopTheNextSearch) {
    ProtocolMode = MODE_UCI;
    TimeControl quick = Clock(100, NO_TIME_LIMIT, 0, 100);  // would stop within a few ms
    TimeControl slow = Clock(NO_TIME_LIMIT, NO_TIME_LIMIT, 0, 1);
    int divisor;
    Allocate(quick, 30, &divisor);
    Allocate(slow, 30, &divisor);
    EXPECT_FALSE(MoveChosen());  // the quick one's spent time is not the next search's
    SleepMs(300);
    EXPECT_FALSE(StopSearch.load());
}

// An untimed search (ponder, infinite) after a timed one: the retired timer must
// not stop it, even though the stop flag it waits for was cleared again at once.
TEST_F(TimeTest, RetiredTimerDoesNotStopAnUntimedSearch) {
    ProtocolMode = MODE_UCI;
    TimeControl tc = Clock(NO_TIME_LIMIT, NO_TIME_LIMIT, 0, 0);
    tc.moveTime = 20;  // 200 ms
    int divisor;
    Allocate(tc, 30, &divisor);
    RetireTimers();
    StopSearch = false;  // the next search starts before the timer polls again
    EXPECT_FALSE(MoveChosen());
    SleepMs(400);
    EXPECT_FALSE(StopSearch.load());
}

}  // namespace
