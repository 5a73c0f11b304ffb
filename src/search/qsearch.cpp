// Quiescence search: captures, promotions and early quiet checks below the horizon.
#include <cassert>

#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/searchcore.h"

// Score of m for the side to move: the child searched, or beta when the
// search is being stopped or the node already holds beta, or the static score
// at the ply limit.
HOT_CALL static inline int QChild(SearchThread& ctx, Move m, int depth, int ply, int beta, int best) {
    Position* pos = ctx.current;
    ctx.current = MakeMove(pos, m);
    int score;
    if (Stopping()) {
        score = beta;
    } else if (ply + 1 >= MAX_PLY) {
        score = -Evaluate(*ctx.current, ctx.evalCache);
    } else if (best >= beta) {
        // In check with the static score at or above beta: the node answers
        // best after its first evasion, and the child's window would be empty.
        score = beta;
    } else {
        score = -QSearch(ctx, depth - 1, ply + 1, -beta, -best);
    }
    ctx.current = pos;
    return score;
}

// Score of the context's position for the side to move, resolving captures
// (and checks on the first two levels) before trusting the evaluation.
int16_t QSearch(SearchThread& ctx, int depth, int ply, int alpha, int beta) {
    return QSearchStand(ctx, depth, ply, alpha, beta, Evaluate(*ctx.current, ctx.evalCache),
                        Checkers(*ctx.current));
}

int16_t QSearchStand(SearchThread& ctx, int depth, int ply, int alpha, int beta, int stand,
                     uint64_t checkers) {
    // The window holds a score; the depth counts down from the horizon; the
    // ply stays below the end of the search line.
    assert(-INFINITE_SCORE <= alpha && alpha < beta && beta <= INFINITE_SCORE);
    assert(depth <= 0);
    assert(ply >= 0 && ply < MAX_PLY);
    // 1. Mate-distance bounds.
    if (alpha < ply - MATE) alpha = ply - MATE;
    if (beta > MATE - ply) beta = MATE - ply;
    if (alpha >= beta) return int16_t(alpha);

    // 2. Stand pat, also when in check.
    Position* pos = ctx.current;
    assert(checkers == Checkers(*pos));
    if (!checkers && stand >= beta) return int16_t(stand);
    int best = alpha > stand ? alpha : stand;

    MoveEntry* const list = ctx.lists[ply];
    if (!checkers) {
        // 3. Captures and promotions, best ordering key first, without the losing ones.
        MoveEntry* end = GenerateCaptures(*pos, list);
        // The men whose moves the legality test must look at (none are, when
        // no move is to be tested).
        const uint64_t pinned = end > list || depth > -QS_CHECK_LEVELS ? PinnedMen(*pos) : 0;
        while (end > list) {
            const Move m = PickBestCapture(list, end);
            if (IsLosingCapture(*pos, m) || MoveIsIllegal(*pos, m, pinned)) continue;
            const int score = QChild(ctx, m, depth, ply, beta, best);
            if (score > best) best = score;
            if (best >= beta) return int16_t(best);
        }
        // 4. Quiet checks on the first levels only (depth counts down from 0).
        if (depth <= -QS_CHECK_LEVELS) return int16_t(best);
        end = GenerateQuietChecks(*pos, list);
        for (MoveEntry* e = end - 1; e >= list; e--) {
            const Move m = e->move;
            if (IsLosingCapture(*pos, m) || MoveIsIllegal(*pos, m, pinned)) continue;
            const int score = QChild(ctx, m, depth, ply, beta, best);
            if (score > best) best = score;
            if (best >= beta) return int16_t(best);
        }
        return int16_t(best);
    }

    // 5. In check: every evasion; none legal is mate.
    MoveEntry* end = GenerateEvasions(*pos, checkers, list);
    int legal = 0;
    for (MoveEntry* e = end - 1; e >= list; e--) {
        const Move m = e->move;
        if (MoveIsIllegal(*pos, m)) continue;
        legal++;
        const int score = QChild(ctx, m, depth, ply, beta, best);
        if (score > best) best = score;
        if (best >= beta) return int16_t(best);
    }
    if (!legal) return int16_t(ply - MATE);
    return int16_t(best);
}
