/*
 * Reports draws from the position's counters, then tries pseudo-legal moves until one proves
 * legal; if none does, check decides between mate and stalemate.
 */
#include "board/gameend.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "platform/platform.h"

void GameEnd(const Position& p) {
    // A first occurrence has 0, so 2 marks the third.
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
