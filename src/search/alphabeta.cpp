// The principal-variation search: the root search and every node below it.
#include <cassert>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "config/config.h"
#include "eval/eval.h"
#include "search/searchcore.h"
#include "tablebases/tablebases.h"

static inline bool IsMateBound(int v) { return v > MATE_BOUND || v < -MATE_BOUND; }

// --- Loading a move ahead ---
// What a child reads first (its table bucket, its score record and, when the
// move changes the pawns, its pawn record) would miss the cache. Each make
// names the move to be made after it, whose child then loads during this
// one's search (where the quiet picks keep the order, the move after it
// too); Ahead remembers which children are loading, so none loads twice.
// The null child loads at the node's start, beside the node's own bucket.
struct Ahead {
    Move loading, before;  // the last two children loaded, the last first
};

// Starts loading the child of m (0: none) unless it is loading already.
static inline void LoadChild(const SearchThread& ctx, const Position& p, Ahead& a, Move m) {
    if (!m || m == a.loading || m == a.before) return;
    a.before = a.loading;
    a.loading = m;
    const KeysOf keys = KeysAfter(p, m);
    PrefetchTT(keys.key);
    PrefetchScore(ctx.evalCache, keys.key);
    const uint64_t record = PawnRecordKey(keys.pawnKey, p.blackToMove ^ 1);
    // The same pawns: the record the node's evaluation loaded.
    if (record != PawnRecordKey(p)) PrefetchPawn(ctx.evalCache, record);
}

// Makes m (loading its child if no make before started it) and starts
// loading the children of next, the move to follow, and of afterNext.
HOT_CALL static inline Position* MakeAhead(SearchThread& ctx, Position* pos, Ahead& a, Move m, Move next,
                                           Move afterNext = 0) {
    LoadChild(ctx, *pos, a, m);
    LoadChild(ctx, *pos, a, next);
    LoadChild(ctx, *pos, a, afterNext);
    return MakeMove(pos, m);
}

// The same for the null move.
static inline Position* MakeNullAhead(SearchThread& ctx, Position* pos, Ahead& a, Move next) {
    LoadChild(ctx, *pos, a, next);
    return MakeNullMove(pos);
}

// The node's own bucket, for the probe after the first steps, and the null
// child's when the null move may be tried.
static inline void LoadNode(const SearchThread& ctx, const Position& p, bool nullMove) {
    PrefetchTT(p.key);
    if (nullMove) {
        const uint64_t key = NullKeyAfter(p);
        PrefetchTT(key);
        PrefetchScore(ctx.evalCache, key);
    }
}

// --- The conditions of the steps that read the static score or make a null
// move, named once so that the loads ahead ask the same as the steps ---

// 11.1 Reverse futility.
static inline bool ReverseFutilityMayRun(bool inCheck, int alpha, int beta) {
    return !inCheck && !IsMateBound(alpha) && !IsMateBound(beta);
}
// 11.2 Razoring.
static inline bool RazoringMayRun(bool pvNode, bool inCheck, int beta) {
    return !pvNode && !inCheck && !IsMateBound(beta);
}
// 10 and 11: the steps that read the static score.
static inline bool StaticScoreWanted(int depth, bool pvNode, bool inCheck, int alpha, int beta) {
    return depth <= 0 || (depth <= FUTILITY_DEPTH && (ReverseFutilityMayRun(inCheck, alpha, beta) ||
                                                      RazoringMayRun(pvNode, inCheck, beta)));
}
// 12.1 Null move, but for the table's bound: pieces to avoid zugzwang with.
static inline bool NullMoveMayRun(const Position& p, int depth, bool inCheck, int alpha, int beta) {
    return depth > FUTILITY_DEPTH && !inCheck && !IsMateBound(alpha) && !IsMateBound(beta) &&
           (Occupancy(p) & ~Pawns(p) & ~Kings(p));
}

HOT_CALL static int16_t Search(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces,
                               PvLine& out, uint64_t checkers);

// Child search of the move just made, whose position has these checkers: a
// zero window first once a PV move is known, widened only for a score
// strictly inside the window.
static inline int SearchChild(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces,
                              bool pvKnown, PvLine& child, uint64_t checkers) {
    child.length = 0;
    if (!pvKnown) return -Search(ctx, depth, ply, -beta, -alpha, tbPieces, child, checkers);
    int score = -Search(ctx, depth, ply, -alpha - 1, -alpha, tbPieces, child, checkers);
    if (score > alpha && score < beta) {
        child.length = 0;
        score = -Search(ctx, depth, ply, -beta, -alpha, tbPieces, child, checkers);
    }
    return score;
}

// The step after each move of a node, searched for score. At or above beta
// the move cuts the node off: a quiet one teaches the killers and the history,
// the lower bound goes to the table, and the answer is true. Above alpha it
// raises alpha and becomes the node's best move, its line the node's line.
static inline bool CutOrRaise(SearchThread& ctx, int depth, int ply, int beta, Move m, int score,
                              const PvLine& child, int& alpha, Move& bestMove, bool& pvKnown, PvLine& out) {
    if (score >= beta) {
        if (IsQuiet(m)) {
            UpdateKiller(ctx, ply, m);
            UpdateHistory(ctx, depth, m);
        }
        StoreTT(*ctx.current, uint8_t(depth), uint8_t(ply), BOUND_LOWER, int16_t(score), m);
        return true;
    }
    RaiseAlpha(score, m, child, alpha, bestMove, pvKnown, out);
    return false;
}

// Score of the context's position for the side to move, searched to depth.
int16_t AlphaBeta(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces, PvLine& out) {
    return Search(ctx, depth, ply, alpha, beta, tbPieces, out, Checkers(*ctx.current));
}

// AlphaBeta on a position whose checkers are known: the check test is made
// once per position, by the node that made the move (which asks it first,
// for its reductions) or by AlphaBeta.
HOT_CALL static int16_t Search(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces,
                               PvLine& out, uint64_t checkers) {
    // The window holds a score, the ply (0 for a node searched as a root)
    // leaves room for the quiescence below, and the depth is one the table
    // can keep. The window is never empty but at ply 1: the root searches on
    // after a move fails high, and a later move that beats that one is
    // searched again with an empty window, which step 7 answers at once.
    assert(-INFINITE_SCORE <= alpha && beta <= INFINITE_SCORE && (alpha < beta || ply == 1));
    assert(ply >= 0 && ply <= MAX_AB_PLY + 1);
    assert(depth >= 0 && depth <= TT_MAX_STORE_DEPTH);
    Position* const pos = ctx.current;

    // 1. Check status and the child record.
    assert(checkers == Checkers(*pos));
    const bool inCheck = checkers != 0;
    PvLine child;
    child.length = 0;

    // 2. Stopped or finished elsewhere.
    if (Stopping()) return int16_t(alpha);

    // 3. Draws by repetition and the fifty-move rule.
    if (pos->repeats >= 2 || pos->rule50 > 100 || (pos->rule50 == 100 && !inCheck)) return 0;

    // 4. Check extension in PV nodes.
    const bool pvNode = beta != alpha + 1;
    if (inCheck && pvNode) depth++;

    // 5. Too deep: quiescence only.
    if (ply > MAX_AB_PLY)
        return QSearchStand(ctx, 0, ply + 1, alpha, beta, Evaluate(*pos, ctx.evalCache), checkers);

    // 6. Selective depth.
    if (ply > ctx.seldepth) ctx.seldepth = uint8_t(ply);

    // 7. Mate-distance bounds.
    if (alpha < ply - MATE) alpha = ply - MATE;
    if (beta > MATE - ply) beta = MATE - ply;
    if (alpha >= beta) return int16_t(alpha);
    // A zero window off the principal variation stays one.
    assert(pvNode || beta == alpha + 1);

    Ahead ahead{0, 0};
    const bool nullMove = NullMoveMayRun(*pos, depth, inCheck, alpha, beta);
    LoadNode(ctx, *pos, nullMove);

    // The static score, wherever a step below wants it. The table rarely ends
    // the node first, so it is computed while the bucket loads.
    const bool wantEval = StaticScoreWanted(depth, pvNode, inCheck, alpha, beta);
    const int eval = wantEval ? Evaluate(*pos, ctx.evalCache) : 0;

    // 8. Transposition table: only an upper bound ends the node.
    uint64_t data = 0;
    const int16_t ttScore = ProbeTT(*pos, &data, uint8_t(depth), uint8_t(ply), int16_t(alpha), int16_t(beta));
    const bool ttHit = ttScore != TT_MISS;
    const int ttBound = ttHit ? TTBound(data) : BOUND_NONE;
    Move ttMove = ttHit ? TTMove(data) : 0;
    if (ttHit && ttScore != TT_UNUSABLE && ttBound == BOUND_UPPER) return ttScore;
    // The table move's child is probed first: it loads during the steps
    // before it and the null move's search.
    if (depth > 0) LoadChild(ctx, *pos, ahead, ttMove);

    // 9. Tablebases (the setting is tested first so that this costs nothing when off).
    if (Syzygy && pos->rule50 == 0 && PopCount(Occupancy(*pos)) <= tbPieces) {
        int success = 0;
        const int wdl = probeWdl(pos, &success);
        if (success) {
            const int score = wdl <= -2 ? -TB_WIN : wdl >= 2 ? TB_WIN : TB_CURSED_WIN * wdl;
            StoreTT(*pos, uint8_t(depth), uint8_t(ply), BOUND_EXACT, int16_t(score), 0);
            return int16_t(score);
        }
    }

    // 10. Horizon.
    if (depth <= 0) {
        if (Stopping()) return int16_t(alpha);
        return QSearchStand(ctx, 0, ply + 1, alpha, beta, eval, checkers);
    }

    // 11. Near the horizon the static score may end the node.
    bool futile = false;
    if (depth <= FUTILITY_DEPTH) {
        // 11.1 Reverse futility.
        if (ReverseFutilityMayRun(inCheck, alpha, beta)) {
            const int s = eval - FUTILITY_MARGIN * depth;
            if (s >= beta) return int16_t(s);
        }
        // 11.2 Razoring, and futility of the quiet moves when it fails (not in PV nodes).
        if (RazoringMayRun(pvNode, inCheck, beta)) {
            const int v = alpha - RAZOR_MARGIN * depth;
            if (v > eval) {
                const int q = Stopping() ? v - 1 : QSearchStand(ctx, 0, ply + 1, v - 1, v, eval, 0);
                if (q < v) return int16_t(q);
                futile = true;
            }
        }
    } else {
        // 12. Further from it, a null move or a shallower search first.
        // 12.1 Null move, when there are pieces to avoid zugzwang with.
        if (nullMove && ttBound != BOUND_EXACT) {
            ctx.current = MakeNullAhead(ctx, pos, ahead, ttMove);
            child.length = 0;
            const int score =
                -AlphaBeta(ctx, depth - NULL_MOVE_REDUCTION, ply + 1, -beta, -beta + 1, tbPieces, child);
            ctx.current = pos;
            if (Aborted()) return int16_t(alpha);
            if (score >= beta) {
                StoreTT(*pos, uint8_t(depth), uint8_t(ply), BOUND_LOWER, int16_t(score), 0);
                return int16_t(score);
            }
        }
        // 12.2 Internal iterative deepening for a PV node without a move to try first.
        if (depth >= IID_MIN_DEPTH && pvNode && !ttMove && ttBound != BOUND_UPPER) {
            PvLine iid;
            iid.length = 0;
            Search(ctx, depth / 2, ply, alpha, beta, tbPieces, iid, checkers);
            if (Aborted()) return int16_t(alpha);
            if (iid.length > 0) ttMove = iid.moves[0];
        }
    }

    Move bestMove = 0;
    bool pvKnown = false;
    bool searched = false;

    // 13. The table move first.
    // The men whose moves the legality test must look at.
    const uint64_t pinned = inCheck ? ~0ULL : PinnedMen(*pos);
    if (ttMove && MoveIsPseudoLegal(*pos, ttMove) && !MoveIsIllegal(*pos, ttMove, pinned)) {
        searched = true;
        ctx.current = MakeAhead(ctx, pos, ahead, ttMove, 0);
        child.length = 0;
        const int score = -AlphaBeta(ctx, depth - 1, ply + 1, -beta, -alpha, tbPieces, child);
        ctx.current = pos;
        if (Aborted()) return int16_t(alpha);
        if (CutOrRaise(ctx, depth, ply, beta, ttMove, score, child, alpha, bestMove, pvKnown, out))
            return int16_t(score);
    }

    // 14. Captures and promotions, best ordering key first.
    // The ply's row: a node's internal deepening at its own ply is over before it is used.
    MoveEntry* const list = ctx.lists[ply];
    MoveEntry* end = GenerateCaptures(*pos, list);
    // Picked one ahead, so that the next capture's child loads during this one's search.
    Move next = end > list ? PickBestCapture(list, end) : 0;
    while (next) {
        const Move m = next;
        next = end > list ? PickBestCapture(list, end) : 0;
        if (m == ttMove || MoveIsIllegal(*pos, m, pinned)) continue;
        searched = true;
        ctx.current = MakeAhead(ctx, pos, ahead, m, next);
        const int score = SearchChild(ctx, depth - 1, ply + 1, alpha, beta, tbPieces, pvKnown, child,
                                      Checkers(*ctx.current));
        ctx.current = pos;
        if (Aborted()) return int16_t(alpha);
        if (CutOrRaise(ctx, depth, ply, beta, m, score, child, alpha, bestMove, pvKnown, out))
            return int16_t(score);
    }

    // 15. Quiet moves: killers, then by history, with futility and late-move reductions.
    end = GenerateQuiets(*pos, list);
    const int colour = int(pos->blackToMove & 1);
    int quietCount = 0;
    QuietPicker picker;
    StartQuietPick(ctx, ply, list, end, picker);
    for (MoveEntry* cur = end - 1; cur >= list; cur--) {
        PickQuiet(ctx, ply, cur, list, picker);
        const Move m = cur->move;
        if (m == ttMove || MoveIsIllegal(*pos, m, pinned)) continue;
        quietCount++;
        searched = true;
        // A futile node searches only the checks: the others count as made
        // without the copy.
        if (futile && !QuietGivesCheck(*pos, m)) {
            CountNode();
            continue;
        }
        // The picker's likely next move (and, where the picks keep the
        // order, the one after it) loads during this one's search; a futile
        // node makes few of its moves and loads none ahead.
        ctx.current = futile ? MakeAhead(ctx, pos, ahead, m, 0)
                             : MakeAhead(ctx, pos, ahead, m, picker.next, picker.afterNext);
        const uint64_t checks = Checkers(*ctx.current);
        const bool givesCheck = checks != 0;
        int score;
        if (!inCheck && !givesCheck && depth >= LMR_MIN_DEPTH && quietCount >= LMR_MIN_QUIETS) {
            const int h = ctx.history[colour][MoveFrom(m)][MoveTo(m)];
            const int r = depth == LMR_MIN_DEPTH ? 1 : (h < LMR_HISTORY * depth * depth ? 2 : 1);
            child.length = 0;
            score = -Search(ctx, depth - 1 - r, ply + 1, -alpha - 1, -alpha, tbPieces, child, 0);
            if (score > alpha && score < beta) {
                child.length = 0;
                score = -Search(ctx, depth - 1, ply + 1, -beta, -alpha, tbPieces, child, 0);
            }
        } else {
            score = SearchChild(ctx, depth - 1, ply + 1, alpha, beta, tbPieces, pvKnown, child, checks);
        }
        ctx.current = pos;
        if (Aborted()) return int16_t(alpha);
        if (CutOrRaise(ctx, depth, ply, beta, m, score, child, alpha, bestMove, pvKnown, out))
            return int16_t(score);
    }

    // 16. No move: mate or stalemate.
    if (!searched) {
        const int score = inCheck ? ply - MATE : 0;
        StoreTT(*pos, uint8_t(depth), uint8_t(ply), BOUND_EXACT, int16_t(score), 0);
        return int16_t(score);
    }

    // 17. Exact when a move raised alpha, else an upper bound.
    StoreTT(*pos, uint8_t(depth), uint8_t(ply), pvKnown ? BOUND_EXACT : BOUND_UPPER, int16_t(alpha),
            bestMove);
    return int16_t(alpha);
}

// Best root move and its score for the context's position; every root move is
// searched (no cut-off at the root).
uint64_t RootSearch(SearchThread& ctx, int depth, int alpha, int beta, MoveEntry* begin, MoveEntry* end,
                    uint8_t tbPieces, PvLine& out) {
    Position* const pos = ctx.current;

    // 1. Only the move of the table entry is used.
    PvLine child;
    child.length = 0;
    uint64_t data = 0;
    const bool hit = ProbeTT(*pos, &data, uint8_t(depth), 0, int16_t(alpha), int16_t(beta)) != TT_MISS;
    const Move ttMove = hit ? TTMove(data) : 0;

    Move best = 0;
    bool pvKnown = false;

    // 2. The table move first, when it is one of the root moves.
    bool ttInList = false;
    if (ttMove)
        for (MoveEntry* e = begin; e < end; e++)
            if (e->move == ttMove) ttInList = true;
    if (ttInList) {
        ctx.current = MakeMove(pos, ttMove);
        const int score = -AlphaBeta(ctx, depth - 1, 1, -beta, -alpha, tbPieces, child);
        ctx.current = pos;
        RaiseAlpha(score, ttMove, child, alpha, best, pvKnown, out);
    }

    // 3. The root list from its last entry to its first.
    for (MoveEntry* e = end - 1; e >= begin; e--) {
        if (Aborted()) break;
        const Move m = e->move;
        if (hit && m == ttMove) continue;
        ctx.current = MakeMove(pos, m);
        int score;
        child.length = 0;
        if (pvKnown) {
            score = -AlphaBeta(ctx, depth - 1, 1, -alpha - 1, -alpha, tbPieces, child);
            // Searched again for any score above alpha, at or above beta too (below
            // the root SearchChild stops at beta): the root never cuts off, so a
            // move that beats alpha is kept, and it needs the full window's score
            // and line for Think to accept the iteration or widen its window.
            if (score > alpha) {
                child.length = 0;
                score = -AlphaBeta(ctx, depth - 1, 1, -beta, -alpha, tbPieces, child);
            }
        } else {
            score = -AlphaBeta(ctx, depth - 1, 1, -beta, -alpha, tbPieces, child);
        }
        ctx.current = pos;
        RaiseAlpha(score, m, child, alpha, best, pvKnown, out);
    }

    // 4. The root result goes to the table (refused when the search was stopped).
    StoreTT(*pos, uint8_t(depth), 0, BOUND_EXACT, int16_t(alpha), best);
    return PackResult(best, int16_t(alpha));
}
