// The placement field of a FEN from 64 squares of piece letters (a1 first),
// `empty` marking an empty square: for tests and fuzz targets that build
// positions square by square.
#pragma once
#include <string>

inline std::string PlacementText(const char* board, char empty) {
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int run = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[rank * 8 + file];
            if (c == empty) {
                run++;
                continue;
            }
            if (run) fen += char('0' + run);
            run = 0;
            fen += c;
        }
        if (run) fen += char('0' + run);
        if (rank) fen += '/';
    }
    return fen;
}
