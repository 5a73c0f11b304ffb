// Polyglot book reading. The file is opened and searched on every request;
// nothing is cached, so a book can be replaced while the engine runs.
#include "book/book.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/makemove.h"
#include "book/random64.h"
#include "platform/platform.h"

// Copies the next blank-separated field of s into out (at most max characters,
// the rest of a longer word is dropped) and returns the text after it.
static const char* NextField(const char* s, char* out, int max) {
    while (*s == ' ' || *s == '\t') s++;
    int n = 0;
    for (; *s && *s != ' ' && *s != '\t'; s++)
        if (n < max) out[n++] = *s;
    out[n] = 0;
    return s;
}

// Polyglot key of the FEN text.
uint64_t BookKey(const char* fen) {
    static const char PIECES[] = "pPnNbBrRqQkK";
    char board[73], side[2], castle[5], ep[3];
    const char* s = NextField(fen, board, 72);
    s = NextField(s, side, 1);
    s = NextField(s, castle, 4);
    NextField(s, ep, 2);

    // 1. Lay the letters out on a8..h1; anything falling off the board is dropped.
    char square[64] = {};
    int row = 7, file = 0;
    for (const char* c = board; *c; c++) {
        if (*c == '/') {
            row--;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else {
            if (row >= 0 && file < 8) square[8 * row + file] = *c;
            file++;
        }
    }

    // 2. Pieces.
    uint64_t key = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (!square[sq]) continue;
        const char* at = strchr(PIECES, square[sq]);
        if (at) key ^= Random64[64 * (at - PIECES) + sq];
    }

    // 3. Castling rights.
    for (const char* c = castle; *c; c++) {
        if (*c == 'K') key ^= Random64[RANDOM64_CASTLE + 0];
        if (*c == 'Q') key ^= Random64[RANDOM64_CASTLE + 1];
        if (*c == 'k') key ^= Random64[RANDOM64_CASTLE + 2];
        if (*c == 'q') key ^= Random64[RANDOM64_CASTLE + 3];
    }

    // 4. En passant counts only when a pawn of the side to move can take.
    bool white = side[0] == 'w';
    if (ep[0] >= 'a' && ep[0] <= 'h') {
        int e = ep[0] - 'a';
        const char* rank = square + (white ? 8 * 4 : 8 * 3);
        char pawn = white ? 'P' : 'p';
        if ((e > 0 && rank[e - 1] == pawn) || (e < 7 && rank[e + 1] == pawn))
            key ^= Random64[RANDOM64_EN_PASSANT + e];
    }

    // 5. Turn.
    if (white) key ^= Random64[RANDOM64_TURN];
    return key;
}

// Reads one big-endian entry.
int ReadBookEntry(FILE* f, BookEntry* e) {
    uint8_t b[BOOK_ENTRY_SIZE];
    if (fread(b, 1, sizeof b, f) != sizeof b) return 0;
    e->key = 0;
    for (int i = 0; i < 8; i++) e->key = (e->key << 8) | b[i];
    e->move = uint16_t((b[8] << 8) | b[9]);
    e->weight = uint16_t((b[10] << 8) | b[11]);
    e->learn = (uint32_t(b[12]) << 24) | (uint32_t(b[13]) << 16) | (uint32_t(b[14]) << 8) | b[15];
    return 1;
}

// Writes the move text; castling is stored as the king taking its own rook.
void BookMoveText(uint16_t move, char* text) {
    int to = move & 63, from = (move >> 6) & 63, promo = (move >> 12) & 7;
    text[0] = char('a' + from % 8);
    text[1] = char('1' + from / 8);
    text[2] = char('a' + to % 8);
    text[3] = char('1' + to / 8);
    text[4] = 0;
    if (promo >= 1 && promo <= 4) {
        text[4] = "nbrq"[promo - 1];
        text[5] = 0;
        return;
    }
    if (!strcmp(text, "e1h1"))
        strcpy(text, "e1g1");
    else if (!strcmp(text, "e1a1"))
        strcpy(text, "e1c1");
    else if (!strcmp(text, "e8h8"))
        strcpy(text, "e8g8");
    else if (!strcmp(text, "e8a8"))
        strcpy(text, "e8c8");
}

enum FindResult { FIND_OK, FIND_NO_FILE, FIND_NO_KEY, FIND_TOO_MANY };

// Reads entry index i of f.
static int ReadEntryAt(FILE* f, int64_t i, BookEntry* e) {
    return FileSeek(f, i * BOOK_ENTRY_SIZE) && ReadBookEntry(f, e);
}

// Collects the entries of key into list (file order). Only whole entries
// count: trailing bytes of a damaged file are never read as one, and every
// read stays inside the file whatever order the keys are in.
static FindResult FindEntries(const char* bookFile, uint64_t key, BookEntry* list, int* count,
                              const char* tooManyFormat) {
    *count = 0;
    // 1. Open.
    FILE* f = OpenRegularFile(bookFile);
    if (!f) {
        // As perror writes it: no name part for an empty name.
        if (*bookFile)
            Out("%s: %s\n", bookFile, strerror(errno));
        else
            Out("%s\n", strerror(errno));
        return FIND_NO_FILE;
    }

    // 2. The last whole entry is the first candidate.
    const int64_t length = FileLength(f);
    int64_t last = length >= 0 ? length / BOOK_ENTRY_SIZE - 1 : -1;
    BookEntry candidate;
    if (last < 0 || !ReadEntryAt(f, last, &candidate)) {
        fclose(f);
        return FIND_NO_KEY;
    }

    // 3. Binary search for the first entry whose key is at least key.
    int64_t left = -1, right = last;
    while (right - left != 1) {
        int64_t mid = (left + right) / 2;
        BookEntry e;
        if (!ReadEntryAt(f, mid, &e)) {
            fclose(f);
            return FIND_NO_KEY;
        }
        if (key <= e.key) {
            right = mid;
            candidate = e;
        } else {
            left = mid;
        }
    }

    // 4. Absent key.
    if (candidate.key != key) {
        fclose(f);
        return FIND_NO_KEY;
    }

    // 5. The run of entries of key that starts at right.
    list[(*count)++] = candidate;
    FindResult result = FIND_OK;
    BookEntry e;
    if (FileSeek(f, (right + 1) * BOOK_ENTRY_SIZE)) {
        while (ReadBookEntry(f, &e) && e.key == key) {
            if (*count == BOOK_MAX_MOVES) {
                Out(tooManyFormat, BOOK_MAX_MOVES);
                result = FIND_TOO_MANY;
                *count = 0;
                break;
            }
            list[(*count)++] = e;
        }
    }

    // 6. Close.
    fclose(f);
    return result;
}

// Picks the book move of fen.
int BookProbe(const char* bookFile, char* moveText, const char* fen, bool random) {
    BookEntry list[BOOK_MAX_MOVES];
    int count;
    if (FindEntries(bookFile, BookKey(fen), list, &count,
                    "#DEBUG: Too many moves in this position (max=%d)\n") != FIND_OK)
        return 1;
    int pick = 0;
    if (random) {
        // Uniform over the entries; the weights are deliberately not used.
        srand(unsigned(time(nullptr)));
        pick = rand() % count;
    }
    BookMoveText(list[pick].move, moveText);
    return 0;
}

// Prints the book moves of fen with their shares.
int BookList(const char* bookFile, const char* fen) {
    BookEntry list[BOOK_MAX_MOVES];
    int count;
    uint64_t key = BookKey(fen);
    FindResult r = FindEntries(bookFile, key, list, &count, "Too many moves in this position (max=%d)\n");
    if (r == FIND_NO_KEY) Out("%" PRIu64 ": No such key\n", key);
    if (r != FIND_OK) return 1;
    uint32_t sum = 0;
    for (int i = 0; i < count; i++) sum += list[i].weight;
    for (int i = 0; i < count; i++) {
        char text[6];
        BookMoveText(list[i].move, text);
        // All weights 0: every share is 0 rather than a division by zero.
        double share = sum ? double(list[i].weight) / sum * 100 : 0.0;
        Out("move=%s weight=%5.2f%%\n", text, share);
    }
    return 0;
}

int64_t BookEntryCount(const char* bookFile) {
    FILE* f = OpenRegularFile(bookFile);
    if (!f) return -1;
    const int64_t length = FileLength(f);
    fclose(f);
    return length > 0 ? length / BOOK_ENTRY_SIZE : 0;
}

// The legal move of p that text names, else 0.
Move BookMoveToLegal(const Position& p, const char* moveText) {
    Move m = TextToMove(p, moveText);
    return IsLegalMove(p, m) ? m : 0;
}
