// Move words, move-list entries, principal variations and coordinate text.
#pragma once
#include <cstdint>

#include "board/position.h"

// Byte 0 kind, byte 1 from, byte 2 to (stored orientation), byte 3 promotion code.
typedef uint32_t Move;

// Move kinds. A plain move's kind is the piece code of the man moved (KIND_PAWN
// is PAWN), a capture's is KIND_CAPTURE plus that code (KIND_CAPTURE + ROOK).
constexpr int KIND_PAWN = PAWN;
constexpr int KIND_CAPTURE = 8;
constexpr int KIND_PROMOTION = 17;
constexpr int KIND_CAPTURE_PROMOTION = 25;
constexpr int KIND_SHORT_CASTLE = 22;
constexpr int KIND_LONG_CASTLE = 38;
constexpr int KIND_EN_PASSANT = 41;

struct MoveEntry {
    Move move;
    uint16_t info;  // ordering key of captures and evasions; tablebase rank at the root
};

// Room for every pseudo-legal move of any position the FEN reader accepts.
constexpr int MAX_MOVES = 512;

// A principal variation: length, then the moves.
struct PvLine {
    uint8_t length;
    Move moves[64];
};

constexpr Move MoveWord(int kind, int from, int to, int promo) {
    return Move(kind) | (Move(from) << 8) | (Move(to) << 16) | (Move(promo) << 24);
}
constexpr Move SHORT_CASTLE_MOVE = MoveWord(KIND_SHORT_CASTLE, E1, G1, 0);
constexpr Move LONG_CASTLE_MOVE = MoveWord(KIND_LONG_CASTLE, E1, C1, 0);
inline int MoveKind(Move m) { return int(m & 0xFF); }
inline int MoveFrom(Move m) { return int((m >> 8) & 0xFF); }
inline int MoveTo(Move m) { return int((m >> 16) & 0xFF); }
inline int MovePromo(Move m) { return int(m >> 24); }
inline bool IsCapture(Move m) { return (m & KIND_CAPTURE) != 0; }
// Plain moves of a pawn or a piece and castling: the moves killers and history keep.
inline bool IsQuiet(Move m) {
    int k = MoveKind(m);
    return (k >= KIND_PAWN && k <= KING) || k == KIND_SHORT_CASTLE || k == KIND_LONG_CASTLE;
}

// Writes the coordinate text (e2e4, e7e8q) of m into out (6 characters).
void MoveToText(char out[6], Move m, uint32_t blackToMove);

// Converts coordinate text to the move word for p; never reads past the
// terminator of a short text (a text under four characters gives 0).
Move TextToMove(const Position& p, const char* text);
