// Polyglot opening book: the key of a FEN, lookup by binary search in the
// file, one move for the game or the listing for the console.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/move.h"
#include "board/position.h"

// One 16-byte record of the file (stored big-endian on disk).
struct BookEntry {
    uint64_t key;
    uint16_t move;  // to bits 0-5, from bits 6-11, promotion bits 12-14
    uint16_t weight;
    uint32_t learn;
};

constexpr int BOOK_ENTRY_SIZE = 16;
// Entries of one key a request accepts; a position with more is refused.
constexpr int BOOK_MAX_MOVES = 100;

// Polyglot key of the position that the FEN text describes.
uint64_t BookKey(const char* fen);

// Reads the next 16 bytes of f into *e; 1 on success, 0 when the file ends first.
int ReadBookEntry(FILE* f, BookEntry* e);

// Writes the coordinate text of a book move into text (at least 6 bytes);
// the king-takes-rook castling form becomes the king's own move (e1h1 -> e1g1).
void BookMoveText(uint16_t move, char* text);

// Writes the text of the book move for fen into moveText (at least 6 bytes):
// a random entry when random is set (the RandBook setting), else the first
// one. 0 = found, 1 = none.
int BookProbe(const char* bookFile, char* moveText, const char* fen, bool random);

// Prints every book move of fen with its share of the weights; 0 after a
// listing, 1 otherwise.
int BookList(const char* bookFile, const char* fen);

// Whole entries the file holds, or -1 when it cannot be opened as a file.
int64_t BookEntryCount(const char* bookFile);

// The move of p that the book text names, or 0 when it is not a legal move of
// p (a damaged book, or a key that two positions share).
Move BookMoveToLegal(const Position& p, const char* moveText);
