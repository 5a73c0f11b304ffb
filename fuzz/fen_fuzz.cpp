// A FEN text and a move list: what the reader accepts must be sound, its moves must keep it sound,
// and the perft of the result must agree with a slow recount; a rejected text changes nothing.
#include <cstring>
#include <string>

#include "board/count.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "fuzz/fuzz_util.h"

static PositionStack game, copy;
static Position scratch[8];

static bool SameRecord(const Position& a, const Position& b) {
    return a.stm == b.stm && a.typeBit0 == b.typeBit0 && a.typeBit1 == b.typeBit1 &&
           a.typeBit2 == b.typeBit2 && a.castle == b.castle && a.epFile == b.epFile &&
           a.blackToMove == b.blackToMove && a.key == b.key;
}

// The mover's king of the successor q is not attacked.
static bool MoverSafe(const Position& q) {
    Position back = q;
    FlipBoard(back);
    return Checkers(back) == 0;
}

// The things every accepted position must satisfy.
static void CheckSound(const Position& p) {
    uint64_t occ = Occupancy(p);
    FUZZ_CHECK((p.stm & ~occ) == 0);
    FUZZ_CHECK(PopCount(Kings(p) & p.stm) == 1 && PopCount(Kings(p) & ~p.stm) == 1);
    FUZZ_CHECK(p.epFile <= 8);
    FUZZ_CHECK(p.key == FullKey(p));
    FUZZ_CHECK(MoverSafe(p));  // the side not to move is never in check
}

// Perft as its contract states it, by listing, making and counting every move.
static uint64_t SlowPerft(int ply, uint32_t depth) {
    const Position& p = scratch[ply];
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(p, list);
    uint64_t n = 0;
    if (depth == 1)
        n = uint64_t(end - list);
    else
        for (MoveEntry* e = list; e < end; e++) {
            MakeMove(&scratch[ply], e->move);
            n += SlowPerft(ply + 1, depth - 1);
        }
    return n ? n : (Checkers(p) ? 0 : 1);
}

// Every legal move keeps the position sound, and the legal list matches the counter and the
// pseudo-legal lists filtered by the legality test.
static void CheckMoves(const Position& p) {
    MoveEntry legal[MAX_MOVES], all[MAX_MOVES];
    MoveEntry* endLegal = GenerateLegal(p, legal);
    MoveEntry* endAll = GenerateAll(p, all);
    FUZZ_CHECK(CountLegal(p) == endLegal - legal);
    int legalCount = 0;
    for (MoveEntry* e = all; e < endAll; e++) {
        scratch[0] = p;
        scratch[0].historyPlies = 0;
        Position* q = MakeMove(scratch, e->move);
        bool legalMove = MoveIsIllegal(p, e->move) == 0;
        FUZZ_CHECK(legalMove == MoverSafe(*q));
        FUZZ_CHECK(IsLegalMove(p, e->move) == legalMove);
        if (!legalMove) continue;
        legalCount++;
        FUZZ_CHECK(q->key == FullKey(*q));
        FUZZ_CHECK(PopCount(Kings(*q) & q->stm) == 1 && PopCount(Kings(*q) & ~q->stm) == 1);
        char text[6];
        MoveToText(text, e->move, p.blackToMove);
        FUZZ_CHECK(TextToMove(p, text) == e->move);
    }
    FUZZ_CHECK(legalCount == endLegal - legal);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first line is the FEN, the rest the move list.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t cut = text.find('\n');
    std::string fen = text.substr(0, cut);
    std::string moves = cut == std::string::npos ? "" : text.substr(cut + 1);
    for (char& c : moves)
        if (c == '\n') c = ' ';

    game.current = NewGame(game);
    static PositionStack before;
    memcpy(&before, &game, sizeof game);
    if (!ParseFen(game, fen.c_str(), moves.empty() ? nullptr : moves.c_str())) {
        FUZZ_CHECK(memcmp(&before, &game, sizeof game) == 0);
        return 0;
    }

    // Every record of the line the moves made is sound, its history counted from the first.
    for (Position* p = game.positionStack; p <= game.current; p++) {
        CheckSound(*p);
        FUZZ_CHECK(p->historyPlies == uint32_t(p - game.positionStack));
    }
    const Position& p = *game.current;
    CheckMoves(p);

    // The FEN text of the result reads back as the same position.
    char out[128];
    WriteFen(p, out);
    copy.current = NewGame(copy);
    FUZZ_CHECK(ParseFen(copy, out, nullptr) == 1);
    FUZZ_CHECK(SameRecord(p, *copy.current));

    // A short perft against the slow recount.
    scratch[0] = p;
    scratch[0].historyPlies = 0;
    FUZZ_CHECK(Perft(game, 2) == SlowPerft(0, 2));
    FUZZ_CHECK(Perft(game, 1) == SlowPerft(0, 1));
    return 0;
}
