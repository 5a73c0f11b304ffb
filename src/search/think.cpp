// Iterative deepening with aspiration windows: each iteration raced by the helpers.
#include "board/makemove.h"
#include "config/config.h"
#include "platform/platform.h"
#include "search/memory.h"
#include "search/searchcore.h"
#include "search/time.h"
#include "tablebases/tablebases.h"

SearchThread mainThread;
SearchThread helperThreads[MAX_THREADS];

// The root list of main: the legal moves of the game position, each ranked 0.
static void ListRootMoves(SearchThread& main) {
    main.rootEnd = GenerateLegal(*main.current, main.rootList);
    for (MoveEntry* e = main.rootList; e < main.rootEnd; e++) e->info = 0;
}

// Hands an iteration's result to the front end's report, when it installed one.
static void ReportIteration(const SearchThread& main, uint64_t result, const PvLine& line) {
    if (searchReport.iteration) searchReport.iteration(main, result, line);
}

static void RecordElapsed() { timeControl.elapsed = int32_t(NowMs() - timeControl.start); }

// Best move and score for the game position of main; 0 when it has no legal move.
uint64_t Think(SearchThread& main) {
    // 1. A new search.
    StopSearch.store(false);
    SearchAborted.store(false);
    searchAge++;
    ponderMove = 0;
    bestLine.length = 0;
    winnerSeldepth = 0;  // a single-move answer must not show the last search's selective depth
    ResetNodeCount();
    // Without registered tables every probe would fail: make none.
    const bool tables = Syzygy && tablebaseCount() > 0;
    main.tbPieces = uint8_t(tables && SyzygyMen > 0 && SyzygyMen < 256 ? SyzygyMen : 0);
    main.rootEnd = main.rootList;
    main.threadNumber = 0;
    main.depth = 0;
    main.seldepth = 0;
    main.alpha = -INFINITE_SCORE;
    main.beta = INFINITE_SCORE;

    // 2. The legal root moves; no move, no search.
    ListRootMoves(main);
    if (main.rootEnd == main.rootList) {
        RecordElapsed();
        return 0;
    }
    // A game too long to leave room for a search line above it is not searched.
    // Looser than GameHasRoom by two records on purpose: the front ends test
    // that before they search, since they also play the move found; here only
    // the search line has to fit, and the deepest one writes at most MAX_PLY
    // records above the game.
    if (main.current - main.positionStack > LAST_GAME_RECORD + 1) {
        Out("#DEBUG: game history too long to search, playing the last root move\n");
        RecordElapsed();
        return PackResult((main.rootEnd - 1)->move, 0);
    }

    // 3. Tablebases at the root.
    int tbScore = 0;
    bool tbRoot = false;
    if (tables && PopCount(Occupancy(*main.current)) <= SyzygyMen) {
        int16_t s = 0;
        MoveEntry* end = main.rootEnd;
        if (RootProbe(main.current, main.rootList, &s, &end, main.positionStack) && end > main.rootList) {
            tbRoot = true;
            tbScore = s;
            main.rootEnd = end;
            main.tbPieces = 0;
        } else {
            // A failed ranking may have left values in the entries: start again clean.
            ListRootMoves(main);
        }
    }

    // 4. Until an iteration is accepted: the last root move.
    Move bestMove = (main.rootEnd - 1)->move;
    int score = int16_t((main.rootEnd - 1)->info);

    // 5. A single move is played at once.
    if (main.rootEnd - main.rootList == 1) {
        PvLine one;
        one.length = 1;
        one.moves[0] = bestMove;
        bestLine = one;
        ReportIteration(main, PackResult(bestMove, int16_t(score)), one);
        RecordElapsed();
        return PackResult(bestMove, int16_t(score));
    }

    EnsureHelperCaches(HelperCount());

    // 6. Deepen, each iteration raced by the helpers.
    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    int d = 1;
    while (d <= MaxDepth) {
        main.depth = uint8_t(d);
        main.alpha = int16_t(alpha);
        main.beta = int16_t(beta);
        SearchAborted.store(false);
        uint64_t result = 0;
        PvLine line;
        line.length = 0;
        const bool won = RunHelpers(main, &result, &line);
        if (StopSearch.load()) {
            SearchAborted.store(true);
            break;
        }
        if (!won) break;

        const int s = ResultScore(result);
        const bool accepted = alpha < s && s < beta;
        if (accepted) {
            bestMove = ResultMove(result);
            bestLine = line;
            ponderMove = line.length >= 2 ? line.moves[1] : 0;
        }
        const int reported = (tbRoot && s < tbScore) ? tbScore : s;
        score = reported;
        ReportIteration(main, PackResult(bestMove, int16_t(reported)), bestLine);
        // The clock ends no search before it has a move of its own choosing.
        if (accepted && MoveChosen()) break;

        if (reported == tbScore) {
            alpha = -INFINITE_SCORE;
            beta = INFINITE_SCORE;
            d++;
        } else if (reported <= alpha || reported >= beta) {
            alpha = -INFINITE_SCORE;
            beta = INFINITE_SCORE;
        } else {
            d++;
            alpha = reported - ASPIRATION_WINDOW;
            beta = reported + ASPIRATION_WINDOW;
        }
    }

    // 7. Done.
    SearchEnded();
    RecordElapsed();
    return PackResult(bestMove, int16_t(score));
}
