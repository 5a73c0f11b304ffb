// Constant tables of the evaluation: piece-square values, small term tables and
// the geometric masks, all built at compile time so that every thread can use
// them without any set-up.
#pragma once
#include <array>
#include <cstdint>

#include "board/squares.h"

namespace evaltables {

// Piece-square values as seen from the evaluated side, written with rank 8 on
// top; index them with the square XOR 56.
constexpr int8_t PAWN_PST[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,    //
    100, 100, 100, 100, 100, 100, 100, 100,  //
    30,  30,  30,  40,  40,  30,  30,  30,   //
    10,  10,  10,  16,  16,  10,  10,  10,   //
    0,   0,   0,   12,  12,  0,   0,   0,    //
    5,   -5,  -5,  0,   0,   -5,  -5,  5,    //
    5,   5,   5,   -20, -20, 5,   5,   5,    //
    0,   0,   0,   0,   0,   0,   0,   0,
};

constexpr int8_t KNIGHT_PST[64] = {
    -5, -5, 0,  0,  0,  0,  -5, -5,  //
    -5, 0,  10, 10, 10, 10, 0,  -5,  //
    0,  10, 15, 15, 15, 15, 10, 0,   //
    0,  10, 15, 20, 20, 15, 10, 0,   //
    0,  10, 15, 20, 20, 15, 10, 0,   //
    0,  10, 15, 15, 15, 15, 10, 0,   //
    -5, 0,  10, 10, 10, 10, 0,  -5,  //
    -5, -5, 0,  0,  0,  0,  -5, -5,
};

constexpr int8_t BISHOP_PST[64] = {
    -5, -5, 0,  0,  0,  0,  -5, -5,  //
    -5, 0,  10, 10, 10, 10, 0,  -5,  //
    -5, 10, 15, 15, 15, 15, 10, -5,  //
    -5, 10, 15, 20, 20, 15, 10, -5,  //
    -5, 10, 15, 20, 20, 15, 10, -5,  //
    -5, 10, 15, 15, 15, 15, 10, -5,  //
    -5, 0,  10, 10, 10, 10, 0,  -5,  //
    -5, -5, 0,  0,  0,  0,  -5, -5,
};

constexpr int8_t ROOK_PST[64] = {
    10, 10, 10, 10, 10, 10, 10, 10,  //
    20, 20, 20, 20, 20, 20, 20, 20,  //
    0,  0,  0,  10, 10, 0,  0,  0,   //
    0,  0,  0,  10, 10, 0,  0,  0,   //
    0,  0,  0,  10, 10, 0,  0,  0,   //
    0,  0,  0,  10, 10, 0,  0,  0,   //
    0,  0,  0,  10, 10, 0,  0,  0,   //
    0,  -5, -5, 10, 10, -5, -5, 0,
};

constexpr int8_t QUEEN_PST[64] = {
    -4, -4, -4, -4, -4, -4, -4, -4,  //
    -4, 0,  0,  0,  0,  0,  0,  -4,  //
    -4, 0,  4,  4,  4,  4,  0,  -4,  //
    -4, 0,  4,  8,  8,  4,  0,  -4,  //
    -4, 0,  4,  8,  8,  4,  0,  -4,  //
    -4, 0,  4,  4,  4,  4,  0,  -4,  //
    -4, 0,  0,  0,  0,  0,  0,  -4,  //
    -4, -4, 0,  4,  0,  0,  -4, -4,
};

// Middle game: the king belongs behind its pawns, on the wings.
constexpr int8_t KING_PST_A[64] = {
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, -5, -5, -5,  -5, -5,  -5, -5,  //
    -5, 25, 25, -10, 0,  -10, 30, -5,
};

// Endgame: the king belongs in the centre.
constexpr int8_t KING_PST_B[64] = {
    0, 0,  0,  0,  0,  0,  0,  0,  //
    0, 5,  5,  5,  5,  5,  5,  0,  //
    0, 5,  10, 10, 10, 10, 5,  0,  //
    0, 5,  10, 15, 15, 10, 5,  0,  //
    0, 5,  10, 15, 15, 10, 5,  0,  //
    0, 5,  10, 10, 10, 10, 5,  0,  //
    0, 5,  5,  5,  5,  5,  5,  0,  //
    0, -5, -5, 0,  0,  0,  -5, 0,
};

// By rank 0..7 (rank 1..8).
constexpr int PASSED_BONUS[8] = {0, 5, 10, 20, 35, 60, 100, 200};
constexpr int PASSED_DISTANCE_WEIGHT[8] = {0, 2, 3, 5, 10, 15, 20, 0};

// By a count 0..8 (larger counts use entry 8).
constexpr int PAWN_ENDING_BONUS[9] = {0, 0, 100, 200, 300, 400, 500, 600, 700};
constexpr int KNIGHT_PAWN_ADJUST[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
constexpr int ROOK_PAWN_ADJUST[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// By the attack weight; flat at 500 from 61 on.
constexpr std::array<int16_t, 100> KING_SAFETY = [] {
    constexpr int16_t rising[61] = {0,   0,   1,   2,   3,   5,   7,   9,   12,  15,  18,  22,  26,
                                    30,  35,  39,  44,  50,  56,  62,  68,  75,  82,  85,  89,  97,
                                    105, 113, 122, 131, 140, 150, 169, 180, 191, 202, 213, 225, 237,
                                    248, 260, 272, 283, 295, 307, 319, 330, 342, 354, 366, 377, 389,
                                    401, 412, 424, 436, 448, 459, 471, 483, 494};
    std::array<int16_t, 100> t{};
    for (int i = 0; i < 100; i++) t[i] = i < 61 ? rising[i] : 500;
    return t;
}();
constexpr int MAX_ATTACK_WEIGHT = 99;

constexpr uint64_t RANK_2_3 = RANK_2 | RANK_3;
constexpr uint64_t LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
constexpr uint64_t LONG_DIAGONALS = 0x8142241818244281ULL;
constexpr uint64_t OUTPOST_SQUARES =
    Bit(D4) | Bit(E4) | Bit(C5) | Bit(D5) | Bit(E5) | Bit(F5) | Bit(C6) | Bit(D6) | Bit(E6) | Bit(F6);

constexpr std::array<int8_t, 64> KNIGHT_OUTPOST_BONUS = [] {
    std::array<int8_t, 64> t{};
    t[D4] = t[E4] = 20;
    t[C5] = t[F5] = 24;
    t[D5] = t[E5] = 30;
    t[C6] = t[F6] = 32;
    t[D6] = t[E6] = 40;
    return t;
}();

constexpr int Abs(int x) { return x < 0 ? -x : x; }
constexpr int Max(int a, int b) { return a > b ? a : b; }
constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr uint64_t SquareBit(int file, int rank) {
    return OnBoard(file, rank) ? 1ULL << (8 * rank + file) : 0;
}

// Squares of the own file and its neighbours strictly ahead, rank 8 excluded.
constexpr std::array<uint64_t, 64> PASSED_SPAN = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; s++)
        for (int r = s / 8 + 1; r < 7; r++)
            for (int f = s % 8 - 1; f <= s % 8 + 1; f++) t[s] |= SquareBit(f, r);
    return t;
}();

// The square and its neighbours.
constexpr std::array<uint64_t, 64> KING_ZONE = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; s++)
        for (int dr = -1; dr <= 1; dr++)
            for (int df = -1; df <= 1; df++) t[s] |= SquareBit(s % 8 + df, s / 8 + dr);
    return t;
}();

// The three squares one rank (close) and two ranks (far) in front of a square.
constexpr std::array<uint64_t, 64> ShieldTable(int ahead) {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; s++)
        for (int df = -1; df <= 1; df++) t[s] |= SquareBit(s % 8 + df, s / 8 + ahead);
    return t;
}
constexpr std::array<uint64_t, 64> CLOSE_SHIELD = ShieldTable(1);
constexpr std::array<uint64_t, 64> FAR_SHIELD = ShieldTable(2);

// Both diagonals through a square, without the square.
constexpr std::array<uint64_t, 64> DIAGONALS = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; s++)
        for (int d = 1; d < 8; d++)
            t[s] |= SquareBit(s % 8 + d, s / 8 + d) | SquareBit(s % 8 - d, s / 8 - d) |
                    SquareBit(s % 8 + d, s / 8 - d) | SquareBit(s % 8 - d, s / 8 + d);
    return t;
}();

// Enemy pawn squares that trap a knight or a bishop standing on the square.
constexpr std::array<uint64_t, 64> KNIGHT_TRAP = [] {
    std::array<uint64_t, 64> t{};
    t[A8] = Bit(A7) | Bit(C7);
    t[A7] = Bit(A6) | Bit(B7);
    t[H8] = Bit(F7) | Bit(H7);
    t[H7] = Bit(H6) | Bit(G7);
    return t;
}();
constexpr std::array<uint64_t, 64> BISHOP_TRAP = [] {
    std::array<uint64_t, 64> t{};
    t[A7] = Bit(B6);
    t[H7] = Bit(G6);
    return t;
}();

constexpr std::array<std::array<uint8_t, 64>, 64> DISTANCE = [] {
    std::array<std::array<uint8_t, 64>, 64> t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) t[a][b] = uint8_t(Max(Abs(a % 8 - b % 8), Abs(a / 8 - b / 8)));
    return t;
}();

constexpr uint64_t FileMask(int sq) { return FILE_A << (sq & 7); }
constexpr uint64_t AdjacentFiles(int sq) {
    return ((FileMask(sq) << 1) & NOT_FILE_A) | ((FileMask(sq) >> 1) & NOT_FILE_H);
}
// Each square of b and all squares above (below) it on its file.
constexpr uint64_t FillUp(uint64_t b) {
    b |= b << 8;
    b |= b << 16;
    return b | (b << 32);
}
constexpr uint64_t FillDown(uint64_t b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | (b >> 32);
}
// Squares one rank up (down) and one file aside of the squares of b.
constexpr uint64_t UpAttacks(uint64_t b) { return ((b << 7) & NOT_FILE_H) | ((b << 9) & NOT_FILE_A); }
constexpr uint64_t DownAttacks(uint64_t b) { return ((b >> 7) & NOT_FILE_A) | ((b >> 9) & NOT_FILE_H); }
// Bit f set when file f holds a square of b.
constexpr unsigned FilesOf(uint64_t b) {
    b |= b >> 32;
    b |= b >> 16;
    return unsigned((b | (b >> 8)) & 0xFF);
}

}  // namespace evaltables
