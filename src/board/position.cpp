#include "board/position.h"

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"

uint8_t searchAge = 0;
NodeSlot nodeSlots[MAX_THREADS + 1];

// Leaves epFile and both keys as they were.
void FlipBoard(Position& p) {
    TurnPlanes(p, p.stm, p.typeBit0, p.typeBit1, p.typeBit2);
    p.castle = TurnCastle(p.castle);
    p.blackToMove ^= 1;
}

bool PositionIsSound(const Position& p) {
    // The key is computed last: it indexes its tables with every other field.
    const uint64_t codeSeven = p.typeBit0 & p.typeBit1 & p.typeBit2;
    return !codeSeven && (p.stm & ~Occupancy(p)) == 0 && PopCount(Kings(p) & p.stm) == 1 &&
           PopCount(Kings(p) & ~p.stm) == 1 && p.epFile <= NO_EP_FILE && (p.castle & ~CASTLE_ALL) == 0 &&
           p.key == FullKey(p) && p.pawnKey == PawnKey(p);
}

Position* NewGame(PositionStack& st) {
    searchAge = 0;
    std::memset(st.positionStack, 0, sizeof st.positionStack);
    Position& p = st.positionStack[0];
    p.stm = 0x000000000000FFFFULL;
    // The three planes spell each square's piece code in binary: e1 is set in typeBit1 and
    // typeBit2 only, giving 2 + 4 = 6, the king.
    p.typeBit0 = 0x2CFF00000000FF2CULL;
    p.typeBit1 = 0x7600000000000076ULL;
    p.typeBit2 = 0x9900000000000099ULL;
    p.castle = CASTLE_ALL;
    p.epFile = NO_EP_FILE;
    // The keys come last because they are computed from the fields set above.
    p.key = FullKey(p);
    p.pawnKey = PawnKey(p);
    return &p;
}

uint64_t NodeCount() {
    uint64_t n = 0;
    // Relaxed loads make the sum approximate while other threads are still counting.
    for (const NodeSlot& s : nodeSlots) n += s.n.load(std::memory_order_relaxed);
    return n;
}

void ResetNodeCount() {
    for (NodeSlot& s : nodeSlots) s.n.store(0, std::memory_order_relaxed);
}

// A static's initialiser runs once even when threads race to it, and needs no
// thread-local state (std::call_once's, which clang's link-time optimisation
// cannot resolve against MinGW-w64's runtime).
void InitBoard() {
    static const bool ready = [] {
        InitAttacks();
        InitKeys();
        return true;
    }();
    (void)ready;
}
