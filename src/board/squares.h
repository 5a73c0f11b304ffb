// The board's encodings: squares, files and ranks, the castling-right bits and
// the en-passant file. A record is stored from the side to move's point of view,
// so rank 1 is always the mover's back rank and the opponent's men start on rank 8.
#pragma once
#include <cstdint>

// clang-format off
enum : int {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
// clang-format on

constexpr uint64_t Bit(int sq) { return 1ULL << sq; }

// The same square as the other side's stored view names it (a1 <-> a8).
constexpr int TurnSquare(int sq) { return sq ^ 56; }

constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t NOT_FILE_A = ~FILE_A;
constexpr uint64_t NOT_FILE_H = ~FILE_H;

constexpr uint64_t RANK_1 = 0xFFULL;
constexpr uint64_t RANK_2 = RANK_1 << 8;
constexpr uint64_t RANK_3 = RANK_1 << 16;
constexpr uint64_t RANK_4 = RANK_1 << 24;
constexpr uint64_t RANK_5 = RANK_1 << 32;
constexpr uint64_t RANK_6 = RANK_1 << 40;
constexpr uint64_t RANK_7 = RANK_1 << 48;
constexpr uint64_t RANK_8 = RANK_1 << 56;

// Bits of the castle byte: the mover's rights in the low half, the opponent's
// in the high half, so turning the board swaps the halves.
constexpr uint8_t CASTLE_OWN_LONG = 0x01;
constexpr uint8_t CASTLE_OWN_SHORT = 0x02;
constexpr uint8_t CASTLE_OPP_LONG = 0x10;
constexpr uint8_t CASTLE_OPP_SHORT = 0x20;
constexpr uint8_t CASTLE_OWN = CASTLE_OWN_LONG | CASTLE_OWN_SHORT;
constexpr uint8_t CASTLE_OPP = CASTLE_OPP_LONG | CASTLE_OPP_SHORT;
constexpr uint8_t CASTLE_ALL = CASTLE_OWN | CASTLE_OPP;

// The castle byte as the other side sees it.
constexpr uint8_t TurnCastle(uint8_t castle) { return uint8_t((castle >> 4) | (castle << 4)); }

// The squares the king and the rook leave and reach when castling, and those
// that must be empty.
constexpr uint64_t SHORT_CASTLE_KING = Bit(E1) | Bit(G1);
constexpr uint64_t SHORT_CASTLE_ROOK = Bit(H1) | Bit(F1);
constexpr uint64_t SHORT_CASTLE_EMPTY = Bit(F1) | Bit(G1);
constexpr uint64_t LONG_CASTLE_KING = Bit(E1) | Bit(C1);
constexpr uint64_t LONG_CASTLE_ROOK = Bit(A1) | Bit(D1);
constexpr uint64_t LONG_CASTLE_EMPTY = Bit(B1) | Bit(C1) | Bit(D1);

// The en-passant file of a record with no en-passant capture.
constexpr uint8_t NO_EP_FILE = 8;
// The square a pawn captures onto en passant on the file, in the capturer's
// view; the pawn taken stands one rank below it.
constexpr int EpSquare(int file) { return A6 + file; }
