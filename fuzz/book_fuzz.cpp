// A Polyglot book file: lookups and listings of any file end cleanly, and a book move is only
// played when it is legal.
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "book/book.h"
#include "fuzz/fuzz_util.h"

static const char* FENS[] = {
    START_FEN,
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "8/P7/8/8/8/8/8/k6K w - - 0 1",
};

static PositionStack game;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteScratch("book.bin", data, size);
    for (int random = 0; random < 2; random++) {
        for (const char* fen : FENS) {
            game.current = NewGame(game);
            FUZZ_CHECK(ParseFen(game, fen, nullptr) == 1);
            char text[8] = {};
            if (BookProbe(path.c_str(), text, fen, random != 0) == 0) {
                FUZZ_CHECK(memchr(text, 0, 6) != nullptr);
                Move m = BookMoveToLegal(*game.current, text);
                FUZZ_CHECK(m == 0 || IsLegalMove(*game.current, m));
            }
            if (!random) BookList(path.c_str(), fen);
        }
    }
    return 0;
}
