// The pondering monitor.
#include "frontend/ponder.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "config/config.h"
#include "frontend/commands.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"
#include "search/time.h"

// The search of the current "go" has returned; a monitor keeps its request in
// force until then.
static std::atomic<bool> searchDone{true};
// Monitors that have not ended yet.
static std::atomic<int> monitorsRunning{0};
// The search age the time manager gets at a ponder hit: the one Think gives
// this search when it starts. Written before the thread starts, only read by it.
static int monitorAge = 0;

static void* MonitorBody(void*) {
    tPonderUCIMonitor();
    return nullptr;
}

void StartPonderMonitor(uint32_t protocolMode) {
    if (protocolMode != MODE_UCI) return;
    searchDone.store(false);
    monitorAge = uint8_t(searchAge + 1);
    monitorsRunning.fetch_add(1);
    if (StartDetachedThread(MONITOR_STACK_BYTES, MonitorBody, nullptr) != 0) {
        Out("#DEBUG Errore nella creazione del thread PonderMonitor\n");
        exit(1);
    }
}

void PonderSearchDone() { searchDone.store(true); }

void WaitPonderMonitor() {
    while (monitorsRunning.load() > 0) SleepMs(1);
}

// "stop": release the move and end the search now. A search that has not
// begun yet clears the stop flags when it begins, so they are raised again
// until the search has returned.
static void StopNow() {
    ponderWait.store(0);
    infiniteMode.store(0);
    for (;;) {
        StopSearch.store(true);
        SearchAborted.store(true);
        if (searchDone.load()) break;
        SleepMs(1);
    }
}

// "ponderhit": the search goes on as a timed one, measured from the "go". The
// timer started here ends at the first stop it sees; should that stop fall
// before the search has begun (and so be cleared by it), the deadline is
// enforced here again until the search returns. A move that is ready already
// still goes through the time manager: its rule for an opponent short of time
// takes the ponder move off the coming bestmove line.
static void PonderHit() {
    ponderWait.store(0);
    const bool done = searchDone.load();
    AllocateTime(timeControl, done ? searchAge : monitorAge);
    if (done) return;  // the loop's stop after the release ends that timer
    const uint32_t start = timeControl.start;
    const int32_t moveTime = timeControl.moveTime, allocated = timeControl.allocatedTime;
    while (!searchDone.load()) {
        if (TimeIsUp(NowMs() - start, moveTime, allocated)) SpendTime();
        SleepMs(1);
    }
}

void tPonderUCIMonitor() {
    Out("#DEBUG: Start tPonderUCIMonitor\n");
    std::string line;
    for (;;) {
        // The end of input counts as "stop": the move is printed, and the
        // loop's next read then ends the program.
        if (!ReadLine(line)) {
            StopNow();
            break;
        }
        Out("#DEBUG: Command = %s\n", line.c_str());
        if (Prefix(line, "ponderhit")) {
            Out("#DEBUG: ponderhit \n");
            PonderHit();
            break;
        }
        if (Prefix(line, "stop")) {
            Out("#DEBUG: stop \n");
            StopNow();
            break;
        }
    }
    monitorsRunning.fetch_sub(1);
}
