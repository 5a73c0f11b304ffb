// The principal-variation search below the root.
#include <cassert>

#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "config/config.h"
#include "eval/eval.h"
#include "search/searchcore.h"
#include "tablebases/tablebases.h"

static inline bool IsMateBound(int v) { return v > MATE_BOUND || v < -MATE_BOUND; }

// Starts loading what the child of key reads first: its table bucket and its
// evaluation's score record.
static inline void PrefetchChild(const SearchThread& ctx, uint64_t key) {
    PrefetchTT(key);
    PrefetchEval(ctx.pawnTable, key);
}

// What m changes in the pawn record's key of p (0 when it neither moves nor
// takes a pawn): the record key ignores the side to move, so the child's is
// PawnRecordKey(p) ^ this. Any word is read safely, like KeyAfter.
static inline uint64_t PawnRecordDelta(const Position& p, Move m) {
    const int kind = MoveKind(m), from = MoveFrom(m) & 63, to = MoveTo(m) & 63;
    const uint64_t* own = keyPiece[8 * p.blackToMove + PAWN];
    const uint64_t* opp = keyPiece[8 * (p.blackToMove ^ 1) + PAWN];
    if (kind == KIND_EN_PASSANT) return own[from] ^ own[to] ^ opp[TurnSquare((to - 8) & 63)];
    if (kind == KIND_PROMOTION || kind == KIND_CAPTURE_PROMOTION) return own[from];
    uint64_t d = kind == KIND_PAWN || kind == KIND_CAPTURE + PAWN ? own[from] ^ own[to] : 0;
    if ((kind & KIND_CAPTURE) && kind <= KIND_CAPTURE + KING && PieceAt(p, to) == PAWN)
        d ^= opp[TurnSquare(to)];
    return d;
}

// PrefetchChild for the child after m, with its pawn record when m changes it
// (else the record is the node's own, loaded by its evaluation).
static inline void PrefetchMove(const SearchThread& ctx, const Position& p, Move m) {
    PrefetchChild(ctx, KeyAfter(p, m));
    const uint64_t delta = PawnRecordDelta(p, m);
    if (delta) PrefetchPawn(ctx.pawnTable, PawnRecordKey(p) ^ delta);
}

// Child search of the move just made: a zero window first once a PV move is
// known, widened only for a score strictly inside the window.
static inline int SearchChild(SearchThread& ctx, int depth, int ply, int alpha, int beta, uint8_t tbPieces,
                              bool pvKnown, PvLine& child) {
    child.length = 0;
    if (!pvKnown) return -AlphaBeta(ctx, depth, ply, -beta, -alpha, tbPieces, child);
    int score = -AlphaBeta(ctx, depth, ply, -alpha - 1, -alpha, tbPieces, child);
    if (score > alpha && score < beta) {
        child.length = 0;
        score = -AlphaBeta(ctx, depth, ply, -beta, -alpha, tbPieces, child);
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
    // The window holds a score, the ply (0 for a node searched as a root)
    // leaves room for the quiescence below, and the depth is one the table
    // can keep. The window is never empty but at ply 1: the root searches on
    // after a move fails high, and a later move that beats that one is
    // searched again with an empty window, which step 7 answers at once.
    assert(-INFINITE_SCORE <= alpha && beta <= INFINITE_SCORE && (alpha < beta || ply == 1));
    assert(ply >= 0 && ply <= MAX_AB_PLY + 1);
    assert(depth >= 0 && depth <= TT_MAX_STORE_DEPTH);
    Position* const pos = ctx.current;
    // The table is probed below; its bucket loads while the checks run.
    PrefetchTT(pos->key);

    // 1. Check status and the child record.
    const bool inCheck = Checkers(*pos) != 0;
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
    if (ply > MAX_AB_PLY) return QSearch(ctx, 0, ply + 1, alpha, beta);

    // 6. Selective depth.
    if (ply > ctx.seldepth) ctx.seldepth = uint8_t(ply);

    // 7. Mate-distance bounds.
    if (alpha < ply - MATE) alpha = ply - MATE;
    if (beta > MATE - ply) beta = MATE - ply;
    if (alpha >= beta) return int16_t(alpha);
    // A zero window off the principal variation stays one.
    assert(pvNode || beta == alpha + 1);

    // The static score, wherever a step below wants it: the quiescence at the
    // horizon, and near it the futility steps (11) unless in check or in a
    // mate window. The table rarely ends the node first, so it is computed
    // while the bucket loads.
    const bool wantEval = depth <= 0 || (depth <= FUTILITY_DEPTH && !inCheck && !IsMateBound(beta) &&
                                         (!IsMateBound(alpha) || !pvNode));
    const int eval = wantEval ? Evaluate(*pos, ctx.pawnTable) : 0;

    // A node that will try the null move (12.1, but for the table's bound)
    // loads the null child's bucket beside its own.
    if (depth > FUTILITY_DEPTH && !inCheck && !IsMateBound(alpha) && !IsMateBound(beta) &&
        (Occupancy(*pos) & ~Pawns(*pos) & ~Kings(*pos)))
        PrefetchChild(ctx, NullKeyAfter(*pos));

    // 8. Transposition table: only an upper bound ends the node.
    uint64_t data = 0;
    const int16_t ttScore = ProbeTT(*pos, &data, uint8_t(depth), uint8_t(ply), int16_t(alpha), int16_t(beta));
    const bool ttHit = ttScore != TT_MISS;
    const int ttBound = ttHit ? TTBound(data) : BOUND_NONE;
    Move ttMove = ttHit ? TTMove(data) : 0;
    if (ttHit && ttScore != TT_UNUSABLE && ttBound == BOUND_UPPER) return ttScore;
    // The table move's child is probed first: its bucket loads during the
    // static score, the null move and the legality test.
    if (ttMove && depth > 0) PrefetchMove(ctx, *pos, ttMove);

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
        return QSearchStand(ctx, 0, ply + 1, alpha, beta, eval);
    }

    // 11. Near the horizon the static score may end the node.
    bool futile = false;
    if (depth <= FUTILITY_DEPTH) {
        // 11.1 Reverse futility.
        if (!IsMateBound(alpha) && !IsMateBound(beta) && !inCheck) {
            const int s = eval - FUTILITY_MARGIN * depth;
            if (s >= beta) return int16_t(s);
        }
        // 11.2 Razoring, and futility of the quiet moves when it fails (not in PV nodes).
        if (!pvNode && !IsMateBound(beta) && !inCheck) {
            const int v = alpha - RAZOR_MARGIN * depth;
            if (v > eval) {
                const int q = Stopping() ? v - 1 : QSearchStand(ctx, 0, ply + 1, v - 1, v, eval);
                if (q < v) return int16_t(q);
                futile = true;
            }
        }
    } else {
        // 12. Further from it, a null move or a shallower search first.
        // 12.1 Null move, when there are pieces to avoid zugzwang with.
        if (!inCheck && !IsMateBound(alpha) && !IsMateBound(beta) && ttBound != BOUND_EXACT &&
            (Occupancy(*pos) & ~Pawns(*pos) & ~Kings(*pos))) {
            ctx.current = MakeNullMove(pos);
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
            AlphaBeta(ctx, depth / 2, ply, alpha, beta, tbPieces, iid);
            if (Aborted()) return int16_t(alpha);
            if (iid.length > 0) ttMove = iid.moves[0];
        }
    }

    Move bestMove = 0;
    bool pvKnown = false;
    bool searched = false;

    // 13. The table move first.
    if (ttMove && MoveIsPseudoLegal(*pos, ttMove) && !MoveIsIllegal(*pos, ttMove)) {
        searched = true;
        ctx.current = MakeMove(pos, ttMove);
        child.length = 0;
        const int score = -AlphaBeta(ctx, depth - 1, ply + 1, -beta, -alpha, tbPieces, child);
        ctx.current = pos;
        if (Aborted()) return int16_t(alpha);
        if (CutOrRaise(ctx, depth, ply, beta, ttMove, score, child, alpha, bestMove, pvKnown, out))
            return int16_t(score);
    }

    // 14. Captures and promotions, best ordering key first.
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateCaptures(*pos, list);
    // One pick ahead: the next capture's bucket loads while this one is searched.
    Move next = end > list ? PickBestCapture(list, end) : 0;
    if (next && next != ttMove) PrefetchMove(ctx, *pos, next);
    while (next) {
        const Move m = next;
        next = end > list ? PickBestCapture(list, end) : 0;
        if (m == ttMove || MoveIsIllegal(*pos, m)) continue;
        if (next) PrefetchMove(ctx, *pos, next);
        searched = true;
        ctx.current = MakeMove(pos, m);
        const int score = SearchChild(ctx, depth - 1, ply + 1, alpha, beta, tbPieces, pvKnown, child);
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
    Move loading = 0;  // the move whose child's bucket is loading
    for (MoveEntry* cur = end - 1; cur >= list; cur--) {
        PickQuiet(ctx, ply, cur, list, picker);
        const Move m = cur->move;
        if (m == ttMove) continue;
        // The child probes the table first: its bucket loads during the
        // search of the move before, or at least during the legality test,
        // the copy and the check test.
        if (!futile) {
            if (m != loading) PrefetchMove(ctx, *pos, m);
            loading = picker.next;
            if (loading && loading != ttMove) PrefetchMove(ctx, *pos, loading);
        }
        if (MoveIsIllegal(*pos, m)) continue;
        quietCount++;
        searched = true;
        // A futile node searches only the checks: the others count as made
        // without the copy.
        if (futile && !QuietGivesCheck(*pos, m)) {
            CountNode();
            continue;
        }
        ctx.current = MakeMove(pos, m);
        const bool givesCheck = futile || Checkers(*ctx.current) != 0;
        int score;
        if (!inCheck && !givesCheck && depth >= LMR_MIN_DEPTH && quietCount >= LMR_MIN_QUIETS) {
            const int h = ctx.history[colour][MoveFrom(m)][MoveTo(m)];
            const int r = depth == LMR_MIN_DEPTH ? 1 : (h < LMR_HISTORY * depth * depth ? 2 : 1);
            child.length = 0;
            score = -AlphaBeta(ctx, depth - 1 - r, ply + 1, -alpha - 1, -alpha, tbPieces, child);
            if (score > alpha && score < beta) {
                child.length = 0;
                score = -AlphaBeta(ctx, depth - 1, ply + 1, -beta, -alpha, tbPieces, child);
            }
        } else {
            score = SearchChild(ctx, depth - 1, ply + 1, alpha, beta, tbPieces, pvKnown, child);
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
