#include "board/perft.h"

#include <cinttypes>

#include "board/count.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "platform/platform.h"

// The count of a node whose legal moves all led to 0: 1 unless it is mate.
static uint64_t EmptyCount(const Position& p) { return Checkers(p) ? 0 : 1; }

// The count of a leaf's parent: its legal moves, or 0 or 1 when it has none.
HOT_CALL static uint64_t LeafCount(const Position& p) {
    int n = CountLegal(p);
    return n ? uint64_t(n) : EmptyCount(p);
}

// Perft below p, depth at least 1. The last ply is counted, not made.
HOT_CALL static uint64_t PerftNode(Position* p, uint32_t depth) {
    if (depth == 1) return LeafCount(*p);
    MoveEntry list[MAX_MOVES];
    uint64_t count = 0;
    // Only the king's moves, a pinned man's, en passant and every move out of
    // check need the legality test.
    const uint64_t free = FreeMovers(*p);
    auto legal = [&](Move m) {
        return ((free & Bit(MoveFrom(m))) && MoveKind(m) != KIND_EN_PASSANT) || !MoveIsIllegal(*p, m);
    };
    // The children of the last ply but one are only counted: their boards
    // suffice, and they are counted here rather than through another call.
    // Most of them are known to be out of check, so their checkers need no search.
    CheckSquares checks;
    if (depth == 2) TakeCheckSquares(*p, &checks);
    auto child = [&](Move m) -> uint64_t {
        if (depth != 2) return PerftNode(MakeMove(p, m), depth - 1);
        const Position& q = *MakeBoardMove(p, m);
        if (MayGiveCheck(checks, m)) return LeafCount(q);
        const int n =
            LeavesNoPin(checks, m) ? CountLegalOutOfCheckUnpinned(q, checks, m) : CountLegalOutOfCheck(q);
        return n ? uint64_t(n) : 1;
    };
    MoveEntry* end = GenerateCaptures(*p, list);
    for (MoveEntry* e = end; e-- > list;)
        if (legal(e->move)) count += child(e->move);
    end = GenerateQuiets(*p, list);
    for (MoveEntry* e = end; e-- > list;)
        if (legal(e->move)) count += child(e->move);
    return count ? count : EmptyCount(*p);
}

// True when the records above st.current hold a tree of the depth.
static bool TreeFits(const PositionStack& st, uint32_t depth) {
    return depth < uint32_t(STACK_SIZE - (st.current - st.positionStack));
}

uint64_t Perft(PositionStack& st, uint32_t depth) {
    if (depth == 0) return 1;
    // A tree deeper than the records left above the game cannot be walked;
    // only a position without moves still has its count.
    if (!TreeFits(st, depth)) {
        MoveEntry list[MAX_MOVES];
        return GenerateLegal(*st.current, list) == list ? EmptyCount(*st.current) : 0;
    }
    return PerftNode(st.current, depth);
}

void PerftDivide(PositionStack& st, uint32_t depth) {
    Position* p = st.current;
    MoveEntry captures[MAX_MOVES], quiets[MAX_MOVES];
    MoveEntry* endCaptures = GenerateCaptures(*p, captures);
    MoveEntry* endQuiets = GenerateQuiets(*p, quiets);
    uint64_t total = 0;
    bool anyMove = false;
    // Without a record above p for the moves, only the total can be given.
    if (depth > 0 && p - st.positionStack >= STACK_SIZE - 1) endCaptures = captures, endQuiets = quiets;
    for (int group = 0; group < 2; group++) {
        MoveEntry* first = group ? quiets : captures;
        for (MoveEntry* e = group ? endQuiets : endCaptures; e-- > first;) {
            if (MoveIsIllegal(*p, e->move)) continue;
            anyMove = true;
            if (depth == 0) continue;
            MakeMove(p, e->move);
            st.current = p + 1;
            uint64_t n = Perft(st, depth - 1);
            st.current = p;
            total += n;
            char text[6];
            MoveToText(text, e->move, p->blackToMove);
            Out("%s: %" PRIu64 "\n", text, n);
        }
    }
    // The total is Perft's count: taken from Perft where it walks no tree, and
    // where every move led to 0, 1 unless the side to move is mated.
    const bool walked = depth > 0 && anyMove && TreeFits(st, depth);
    if (!walked)
        total = Perft(st, depth);
    else if (total == 0)
        total = EmptyCount(*p);
    Out("\nNodes searched: %" PRIu64 "\n", total);
}
