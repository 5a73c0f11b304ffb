#include "board/keys.h"

uint64_t keyPiece[15][64];
uint64_t keyCastle[52];
uint64_t keyEnPassant[9];
uint64_t keySide[2];

// The seed is chosen so that the tablebase registry's 1000 material keys
// spread over its buckets with no more than five in one (tests/board checks it).
static constexpr uint64_t KEY_SEED = 0x5EEDC0DE00000002ULL;

static uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void InitKeys() {
    uint64_t s = KEY_SEED;
    for (auto& row : keyPiece)
        for (uint64_t& k : row) k = SplitMix(s);
    // No man has the code EMPTY: its rows are 0, so that a move's key takes
    // the square it lands on as a capture whether or not a man stands there.
    for (uint64_t& k : keyPiece[EMPTY]) k = 0;
    for (uint64_t& k : keyPiece[8 + EMPTY]) k = 0;
    for (uint64_t& k : keyCastle) k = SplitMix(s);
    for (int f = 0; f < 8; f++) keyEnPassant[f] = SplitMix(s);
    keyEnPassant[8] = 0;
    keySide[0] = SplitMix(s);
    keySide[1] = 0;
}

uint64_t FullKey(const Position& p) {
    Position q = p;
    uint64_t k = 0;
    for (int pass = 0; pass < 2; pass++) {
        const uint64_t(*rows)[64] = keyPiece + 8 * q.blackToMove;
        for (uint64_t b = q.stm; b; b &= b - 1) {
            int sq = Lsb(b);
            k ^= rows[PieceAt(q, sq)][sq];
        }
        FlipBoard(q);
    }
    return k ^ keyEnPassant[p.epFile] ^ keyCastle[p.castle] ^ keySide[p.blackToMove];
}

uint64_t PawnKey(const Position& p) {
    uint32_t c = p.blackToMove & 1;
    uint64_t pawns = Pawns(p);
    uint64_t k = keySide[c];
    for (uint64_t b = pawns & p.stm; b; b &= b - 1) k ^= keyPiece[8 * c + PAWN][Lsb(b)];
    // The opponent's pawns keyed in its own orientation, as the full key does.
    for (uint64_t b = pawns & ~p.stm; b; b &= b - 1) k ^= keyPiece[8 * (c ^ 1) + PAWN][TurnSquare(Lsb(b))];
    return k;
}
