// FEN reading and writing, and the ASCII board.
#pragma once
#include "board/position.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads fen (and plays the moves, when given) into st.current; 1 on success.
// A rejected text leaves st exactly as it was.
int ParseFen(PositionStack& st, const char* fen, const char* moves);

// ParseFen without moves that also accepts the side not to move in check.
// Such a position can never be searched; the exchange self-test has one.
int ParseFenForExchangeTest(PositionStack& st, const char* fen);

// Writes the FEN text of p into buf (at least 83 bytes); returns 1.
int WriteFen(const Position& p, char* buf);

// Prints the board grid of p.
void PrintBoard(const Position& p);
