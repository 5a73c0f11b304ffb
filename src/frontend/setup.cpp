#include "frontend/setup.h"

#include <algorithm>

#include "config/config.h"
#include "frontend/ponder.h"
#include "platform/platform.h"
#include "search/memory.h"
#include "search/time.h"
#include "tablebases/tablebases.h"

// A timer and a pondering monitor run at once (a ponder hit starts the timer
// from the monitor's thread).
static constexpr int DETACHED_THREADS = 2;

void SetUpTables() {
    // Before anything the helpers could take: under a limit on threads they
    // give way, and the timer and the monitor always find their threads.
    ReserveDetachedThreads(DETACHED_THREADS, std::max(TIMER_STACK_BYTES, MONITOR_STACK_BYTES));
    AllocateSearchMemory(Thread);
    if (Syzygy) initTablebases(dtzPath, wdlPath);
}
