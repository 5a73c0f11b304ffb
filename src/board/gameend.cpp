#include "board/gameend.h"

#include <cinttypes>

#include "board/makemove.h"
#include "board/movegen.h"
#include "platform/platform.h"

void GameEnd(const Position& p) {
    if (p.repeats == 2) Out("1/2-1/2 {Draw by repetition}\n");
    if (p.rule50 > 99) Out("1/2-1/2 {Draw by 50 move rule}\n");
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateCaptures(p, list);
    end = GenerateQuiets(p, end);
    for (MoveEntry* e = list; e < end; e++)
        if (!MoveIsIllegal(p, e->move)) return;
    if (!Checkers(p))
        Out("1/2-1/2 {Stalemate}\n");
    else if (p.blackToMove)
        Out("1-0 {White mates}\n");
    else
        Out("0-1 {Black mates}\n");
}

// The count of a node whose legal moves all led to 0: 1 unless it is mate.
static uint64_t EmptyCount(const Position& p) { return Checkers(p) ? 0 : 1; }

// Perft below p, depth at least 1. The last ply is counted, not made.
static uint64_t PerftNode(Position* p, uint32_t depth) {
    if (depth == 1) {
        int n = CountLegal(*p);
        return n ? uint64_t(n) : EmptyCount(*p);
    }
    MoveEntry list[MAX_MOVES];
    uint64_t count = 0;
    MoveEntry* end = GenerateCaptures(*p, list);
    for (MoveEntry* e = end; e-- > list;)
        if (!MoveIsIllegal(*p, e->move)) count += PerftNode(MakeMove(p, e->move), depth - 1);
    end = GenerateQuiets(*p, list);
    for (MoveEntry* e = end; e-- > list;)
        if (!MoveIsIllegal(*p, e->move)) count += PerftNode(MakeMove(p, e->move), depth - 1);
    return count ? count : EmptyCount(*p);
}

uint64_t Perft(PositionStack& st, uint32_t depth) {
    if (depth == 0) return 1;
    // A tree deeper than the records left above the game cannot be walked;
    // only a position without moves still has its count.
    if (depth >= uint32_t(STACK_SIZE - (st.current - st.positionStack))) {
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
    if (depth == 0 || !anyMove) total = Perft(st, depth);
    Out("\nNodes searched: %" PRIu64 "\n", total);
}
