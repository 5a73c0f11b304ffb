// The tables at the root: rank the moves, keep those that hold the result.
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/score.h"
#include "tablebases/tablebases.h"

static inline int rankingOf(const MoveEntry& e) { return int16_t(e.info); }

static inline void swapEntries(MoveEntry& a, MoveEntry& b) {
    MoveEntry x = a;
    a = b;
    b = x;
}

void sortByRanking(MoveEntry* list, int first, int last) {
    if (last <= first) return;
    int pivot = rankingOf(list[first]);
    int i = first + 1, j = last + 1;
    while (i < j) {
        if (rankingOf(list[i]) > pivot)
            i++;
        else
            swapEntries(list[i], list[--j]);
    }
    swapEntries(list[first], list[i - 1]);
    sortByRanking(list, first, i - 2);
    sortByRanking(list, i, last);
}

// True when the side to move in p has no legal move.
static bool noLegalMove(const Position& p) {
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateAll(p, list);
    for (MoveEntry* m = end - 1; m >= list; m--)
        if (!MoveIsIllegal(p, m->move)) return false;
    return true;
}

bool RootProbe(Position* root, MoveEntry* begin, int16_t* tbScore, MoveEntry** end, const Position* first) {
    // 1. The root itself.
    int success;
    int dtz = probeDtz(root, &success);
    if (!success) return false;

    // 2. A value for every move; nothing is kept until all probes have answered.
    int16_t values[MAX_MOVES];
    int count = int(*end - begin);
    if (count < 0 || count > MAX_MOVES) return false;
    for (int i = 0; i < count; i++) {
        Position* child = MakeMove(root, begin[i].move);
        int v;
        if (dtz > 0 && Checkers(*child) && noLegalMove(*child)) {
            v = 1;
        } else if (child->rule50 == 0) {
            int w = probeWdl(child, &success);
            if (!success) return false;
            static const int wdlRank[5] = {1, 101, 0, -101, -1};  // by the child's w + 2
            v = wdlRank[w + 2];
        } else {
            int d = probeDtz(child, &success);
            if (!success) return false;
            v = -d;
            v += v > 0 ? 1 : v < 0 ? -1 : 0;
        }
        values[i] = int16_t(v);
    }
    for (int i = 0; i < count; i++) begin[i].info = uint16_t(values[i]);

    // 3. Plies already spent towards the fifty-move rule.
    int cnt50 = root->rule50;
    int lo = 0, hi = 0;  // kept: lo <= v <= hi
    if (dtz > 0) {
        // 4. Won: keep the moves that win, the quickest only when time or a repetition presses.
        *tbScore = dtz + cnt50 <= 100 ? TB_WIN : TB_CURSED_WIN;
        int best = 65535;
        for (int i = 0; i < count; i++)
            if (values[i] > 0 && values[i] < best) best = values[i];
        int limit = best;
        bool repeated = false;
        for (int k = 0; k <= cnt50; k += 2) {
            const Position* p = root - k;
            if (first && p < first) break;
            if (p->repeats & 1) repeated = true;
            if (!first) break;  // without the stack's start only the root can be read
        }
        if (!repeated && best + cnt50 <= 99) limit = 99 - cnt50;
        lo = 1;
        hi = limit;
    } else if (dtz == 0) {
        // 5. Drawn: keep the drawing moves.
        *tbScore = 0;
    } else {
        // 6. Lost: keep everything while the fifty-move rule may still save the game.
        *tbScore = cnt50 - dtz <= 100 ? -TB_WIN : -TB_CURSED_WIN;
        int best = 0;
        for (int i = 0; i < count; i++)
            if (values[i] < best) best = values[i];
        if (cnt50 - 2 * best <= 99) return true;
        lo = hi = best;
    }

    // 7. The kept moves to the front, best ranked first.
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (values[i] >= lo && values[i] <= hi) begin[kept++] = begin[i];
    if (kept >= 2) sortByRanking(begin, 0, kept - 1);
    *end = begin + kept;
    return true;
}
