// Time allocation and the timer thread.
#include "search/time.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"

// What one timer watches. The timer keeps its own copy, so that the front end
// may refill the time control for the next move while an old timer winds down.
struct TimerArgs {
    uint32_t start;
    int32_t moveTime;
    int32_t allocated;
    uint32_t generation;
};

// Raised by every AllocateTime: a timer of an earlier search that has not
// noticed its end yet must not stop the next search. The lock makes "still
// mine? then stop" one step against the next search's start.
static std::mutex timerLock;
static uint32_t timerGeneration = 0;

// The move's time is spent (cleared with each allocation and retirement), and
// the running search holds a move it chose (set by Think). A time that runs out
// before the first iteration has a move does not stop the search: it ends as
// soon as that iteration is in, whichever of the two comes second sees the
// other's flag.
static std::atomic<bool> timeSpent{false};
static std::atomic<bool> moveChosen{false};

void SpendTime() {
    timeSpent.store(true);
    if (moveChosen.load()) {
        StopSearch.store(true);
        SearchAborted.store(true);
    }
}

bool MoveChosen() {
    moveChosen.store(true);
    return timeSpent.load();
}

void SearchEnded() { moveChosen.store(false); }

// Polls the clock every millisecond and spends the time when the move time or
// the allocated time is up; ends when someone else raises StopSearch first, or
// when its search's caller retires it. Once spent, the time stays spent: the
// flags are raised again at every poll until the timer is retired, because a
// search that had not begun yet when the time ran out (a tiny allotment on a
// loaded machine) clears them as it begins.
static void* TimerThread(void* arg) {
    TimerArgs a = *static_cast<TimerArgs*>(arg);
    delete static_cast<TimerArgs*>(arg);
    bool spent = false;
    for (;;) {
        SleepMs(1);
        const bool up = TimeIsUp(NowMs() - a.start, a.moveTime, a.allocated);
        std::lock_guard<std::mutex> guard(timerLock);
        if (timerGeneration != a.generation) break;
        if (spent || up) {
            spent = true;
            SpendTime();
        } else if (StopSearch.load()) {
            break;
        }
    }
    return nullptr;
}

void RetireTimers() {
    std::lock_guard<std::mutex> guard(timerLock);
    ++timerGeneration;
    timeSpent.store(false);
}

// The least time, in centiseconds, a move leaves on the clock: 5% of it, at
// least 50 ms, never more than half.
static constexpr int32_t CLOCK_RESERVE_MIN = 5;
// What a move costs beyond its allotment (the timer's last centisecond, the
// stop and the answer's trip), taken off allotments shorter than SHORT_MOVE.
static constexpr int32_t MOVE_OVERHEAD = 2;
static constexpr int32_t SHORT_MOVE = 100;

// How early a fixed move time stops the search, in milliseconds: room for the
// stop, the search's unwinding and the answer's trip, with every search thread
// and the timer competing for the processors of a busy machine (the stop to
// the answer: under 10 ms as a rule, near 30 ms at worst with more search
// threads than free cores; bench/answer_time.sh measures it).
static constexpr int64_t MOVE_TIME_OVERHEAD_MS = 30;

// The millisecond at which a fixed move time of moveTime centiseconds stops
// the search. A move time is a limit the answer must keep, not a share to
// spend (a runner without a margin forfeits an answer that arrives late), so
// the stop comes the overhead early; a move time too short for that stops at
// its half.
static int64_t MoveTimeStopMs(int32_t moveTime) {
    const int64_t ms = int64_t(moveTime) * 10;
    return ms >= 2 * MOVE_TIME_OVERHEAD_MS ? ms - MOVE_TIME_OVERHEAD_MS : ms / 2;
}

bool TimeIsUp(uint32_t elapsed, int32_t moveTime, int32_t allocated) {
    // The allotment is spent in whole centiseconds, as the clock's reserve counts on.
    return int64_t(elapsed) >= MoveTimeStopMs(moveTime) || int64_t(elapsed / 10u) > allocated;
}

// The most a move may be allotted of ownTime centiseconds: the clock less its
// reserve, and less the centisecond by which the timer fires late.
static int32_t ClockLimit(int32_t ownTime) {
    if (ownTime <= 0) return 0;
    int32_t reserve = std::min(std::max(CLOCK_RESERVE_MIN, ownTime / 20), ownTime / 2);
    // The timer fires one centisecond after the allotment is used up.
    return std::max(ownTime - reserve - 1, 0);
}

int AllocateTime(TimeControl& tc, int moveNumber) {
    // 1. A fresh search, and every older timer retired.
    uint32_t generation;
    {
        std::lock_guard<std::mutex> guard(timerLock);
        generation = ++timerGeneration;
        timeSpent.store(false);
        StopSearch.store(false);
    }

    // 2. The share of the remaining time.
    int divisor = 0;
    if (tc.movesToGo > 0) {
        tc.allocatedTime = tc.ownTime / tc.movesToGo;
    } else {
        divisor = tc.suddenDeath;
        if (tc.ownTime > tc.opponentTime) divisor -= tc.moreTime;
        if (tc.ownTime < tc.opponentTime) divisor += tc.lessTime;
        if (tc.ownTime <= 1500 && tc.increment <= 200) divisor += tc.fastGame;
        if (moveNumber <= 20) divisor += tc.fastOpening;
        if (divisor <= 0) divisor = 1;  // settings can push it this far
        tc.allocatedTime = int32_t(float(tc.ownTime) / float(divisor));
    }

    // 3. The increment, when it does not eat into the reserve.
    if (tc.increment > 0 && int64_t(tc.ownTime) - tc.allocatedTime - tc.increment > 500)
        tc.allocatedTime += tc.increment;

    // Nothing to allot: the clock's share, or what its reserve leaves, is under
    // a centisecond. Such a move gets its first iteration only: the timer's
    // first tick at every move would drain a clock this short.
    const bool nothing = tc.allocatedTime <= 0 || ClockLimit(tc.ownTime) <= 0;

    // 4. A short move pays for the timer's last centisecond and the answer's
    // way to the GUI out of its own share: otherwise every move of a period at
    // a fast clock overdraws its share, and the last ones before the control
    // find the clock empty. Longer moves can afford the few milliseconds.
    if (tc.allocatedTime < SHORT_MOVE) tc.allocatedTime -= MOVE_OVERHEAD;

    // 5. Never up to the flag: the last slice of the clock stays unspent.
    tc.allocatedTime = std::max(std::min(tc.allocatedTime, ClockLimit(tc.ownTime)), 0);

    Out("#DEBUG: Allocated Time: %i  myTime: %i moveSpeed %i\n", tc.allocatedTime, tc.ownTime, divisor);

    // 6. No pondering when the opponent is short of time.
    if (tc.opponentTime <= 1199) {
        ponderAllowed.store(0);
        ponderWait.store(0);
    }

    // 7. The timer; an untimed console search ends only at its depth or on request.
    // A time up already, or nothing to allot, is spent here, not a poll later:
    // the search then ends as soon as its first iteration has chosen a move.
    if (ProtocolMode.load() == MODE_CONSOLE && tc.moveTime == NO_TIME_LIMIT) return divisor;
    if (nothing || TimeIsUp(NowMs() - tc.start, tc.moveTime, tc.allocatedTime)) {
        std::lock_guard<std::mutex> guard(timerLock);
        SpendTime();
    }
    TimerArgs* args = new TimerArgs{tc.start, tc.moveTime, tc.allocatedTime, generation};
    if (StartDetachedThread(TIMER_STACK_BYTES, TimerThread, args) != 0) {
        delete args;
        Out("#DEBUG Errore nella creazione del thread 1\n");
        exit(1);
    }
    return divisor;
}
