// Move words, move-list entries, principal variations and coordinate text.
#pragma once
#include <cstdint>

#include "board/position.h"

// Byte 0 kind, byte 1 from, byte 2 to (stored orientation), byte 3 promotion code.
typedef uint32_t Move;

enum : int {
    KIND_PAWN = 1,
    KIND_CAPTURE = 8,
    KIND_PROMOTION = 17,
    KIND_CAPTURE_PROMOTION = 25,
    KIND_SHORT_CASTLE = 22,
    KIND_LONG_CASTLE = 38,
    KIND_EN_PASSANT = 41,
};

constexpr Move SHORT_CASTLE_MOVE = 0x00060416;
constexpr Move LONG_CASTLE_MOVE = 0x00020426;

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

inline Move MoveWord(int kind, int from, int to, int promo) {
    return Move(kind) | (Move(from) << 8) | (Move(to) << 16) | (Move(promo) << 24);
}
inline int MoveKind(Move m) { return int(m & 0xFF); }
inline int MoveFrom(Move m) { return int((m >> 8) & 0xFF); }
inline int MoveTo(Move m) { return int((m >> 16) & 0xFF); }
inline int MovePromo(Move m) { return int(m >> 24); }
inline bool IsCapture(Move m) { return (m & 8) != 0; }
// Plain moves of kinds 1..6 and castling: the moves killers and history keep.
inline bool IsQuiet(Move m) {
    int k = MoveKind(m);
    return (k >= 1 && k <= 6) || k == KIND_SHORT_CASTLE || k == KIND_LONG_CASTLE;
}

// Writes the coordinate text (e2e4, e7e8q) of m into out (6 characters).
void MoveToText(char out[6], Move m, uint32_t blackToMove);

// Converts coordinate text to the move word for p; never reads past the
// terminator of a short text (a text under four characters gives 0).
Move TextToMove(const Position& p, const char* text);
