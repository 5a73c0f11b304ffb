// Helper search threads: each iteration is raced by N helpers on their own
// copies of the game; the first to finish wins it.
#include <cstring>

#include "config/config.h"
#include "platform/platform.h"
#include "search/searchcore.h"
#include "search/time.h"

ThreadCreateFn helperThreadCreate = StartThread;

// Guards the winner record below.
static pthread_mutex_t searchMutex = PTHREAD_MUTEX_INITIALIZER;
static int winnerNumber = 0;  // 0: nobody has won the iteration yet
static uint64_t winnerResult = 0;
static PvLine winnerLine;

// Extra depth of helper i (entry i - 1): even-numbered helpers search one ply deeper.
static const uint8_t DEPTH_OFFSET[MAX_THREADS] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                  0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};

// Root search of one helper, then the race: the first to finish unaborted wins.
static void SearchIteration(SearchThread& h) {
    PvLine line;
    line.length = 0;
    const uint64_t r = RootSearch(h, h.depth, h.alpha, h.beta, h.rootList, h.rootEnd, h.tbPieces, line);
    h.result = r;
    pthread_mutex_lock(&searchMutex);
    if (winnerNumber == 0 && !SearchAborted.load() && !StopSearch.load()) {
        winnerNumber = h.threadNumber;
        winnerResult = r;
        winnerSeldepth = h.seldepth;
        winnerLine = line;
        SearchAborted.store(true);
    }
    pthread_mutex_unlock(&searchMutex);
}

// The thread body; nodes are counted in the helper's own slot.
void* HelperSearch(void* arg) {
    SearchThread& h = *static_cast<SearchThread*>(arg);
    SetThreadSlot(h.threadNumber);
    SearchIteration(h);
    return nullptr;
}

// Copies the game, the root list and the iteration's window into helper i.
static void PrepareHelper(SearchThread& h, const SearchThread& main, int i) {
    // The game up to its current record: the search writes every record above
    // before it reads it.
    const ptrdiff_t game = main.current - main.positionStack + 1;
    memcpy(static_cast<void*>(h.positionStack), main.positionStack, size_t(game) * sizeof(Position));
    h.current = h.positionStack + (game - 1);
    const ptrdiff_t roots = main.rootEnd - main.rootList;
    memcpy(static_cast<void*>(h.rootList), main.rootList, size_t(roots) * sizeof(MoveEntry));
    h.rootEnd = h.rootList + roots;
    h.threadNumber = uint8_t(i);
    h.result = 0;
    h.seldepth = 0;
    h.depth = uint8_t(main.depth + DEPTH_OFFSET[i - 1]);
    h.alpha = main.alpha;
    h.beta = main.beta;
    h.tbPieces = main.tbPieces;
    if (main.depth == 1) {
        ClearKillers(h);
        ClearHistory(h);
    }
}

// Searches one iteration on the helpers; true and the winner's result and line
// when a helper finished first (false only when the search was stopped).
bool RunHelpers(SearchThread& main, uint64_t* result, PvLine* line) {
    const int n = HelperCount();

    pthread_mutex_lock(&searchMutex);
    winnerNumber = 0;
    pthread_mutex_unlock(&searchMutex);

    for (int i = 1; i <= n; i++) PrepareHelper(helperThreads[i - 1], main, i);

    int started = 0;
    while (started < n) {
        SearchThread& h = helperThreads[started];
        if (helperThreadCreate(&h.handle, HELPER_STACK_BYTES, HelperSearch, &h) != 0) break;
        started++;
    }

    // A thread that cannot be created: go on with those that were, or search here.
    if (started == 0) {
        Out("#DEBUG: no search thread could be created, searching on the calling thread\n");
        SearchIteration(helperThreads[0]);
    } else if (started < n) {
        Out("#DEBUG: only %i of %i search threads could be created\n", started, n);
    }
    for (int i = 0; i < started; i++) JoinThread(helperThreads[i].handle, nullptr);

    pthread_mutex_lock(&searchMutex);
    const int number = winnerNumber;
    if (number) {
        *result = winnerResult;
        *line = winnerLine;
    }
    pthread_mutex_unlock(&searchMutex);
    return number != 0;
}
