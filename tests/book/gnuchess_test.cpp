// Lookups in a real Polyglot book (Debian's gnuchess-book), checked against the
// moves and weights that an independent reader found for the same positions.
// The book is the reference data's copy, else the installed package's
// (`make test` installs it); the reader's cases come with the reference data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Must stay above BOOK: globals in one source file are initialized in order, and FindBook reads
// this string while BOOK is being set.
const std::string SHARED = CORV_SHARED_DIR;

// Tries the paths in order and returns the first that opens for reading, so the reference copy
// wins over the installed one; "" means neither opened.
std::string FindBook() {
    for (std::string path :
         {SHARED + "/data/books/gnuchess-book.bin", std::string("/usr/share/games/gnuchess/book.bin")})
        if (FILE* f = fopen(path.c_str(), "rb")) {
            fclose(f);
            return path;
        }
    return "";
}
const std::string BOOK = FindBook();

struct Lookup {
    std::string fen;
    uint64_t key;
    std::vector<std::pair<std::string, unsigned>> moves;  // file order
};

// The "FEN|key|move weight;..." lines of the case file.
std::vector<Lookup> ReadLookups() {
    std::vector<Lookup> cases;
    std::ifstream in(SHARED + "/data/book-cases.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // With no bar at all, a is npos and a + 1 wraps to 0, so the second search fails too and
        // the line is skipped below.
        size_t a = line.find('|'), b = line.find('|', a + 1);
        if (b == std::string::npos) continue;
        // The key is read as hexadecimal; stoull throws if the field does not start with a number.
        Lookup c{line.substr(0, a), std::stoull(line.substr(a + 1, b - a - 1), nullptr, 16), {}};
        std::stringstream list(line.substr(b + 1));
        std::string item;
        while (std::getline(list, item, ';')) {
            std::stringstream words(item);
            std::string move;
            unsigned weight;
            // An item lacking a move or a weight is dropped, so a line with nothing after its
            // second bar gives a case with no moves: a position the book should not hold.
            if (words >> move >> weight) c.moves.push_back({move, weight});
        }
        cases.push_back(c);
    }
    return cases;
}

class GnuchessBook : public testing::Test {
   protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (BOOK.empty()) GTEST_SKIP() << "no gnuchess book (apt-get install gnuchess-book)";
    }
};

TEST_F(GnuchessBook, ListsMovesAndShares) {
    if (!std::ifstream(SHARED + "/data/book-cases.txt")) GTEST_SKIP() << "no reference data: book cases";
    std::vector<Lookup> cases = ReadLookups();
    ASSERT_FALSE(cases.empty());
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(BookKey(c.fen.c_str()), c.key);
        std::string want;
        unsigned sum = 0;
        // The shares need the full sum first: weights 3 and 1 must print as 75.00% and 25.00%, and
        // a share below ten is padded to five characters, as in " 5.00%".
        for (const auto& m : c.moves) sum += m.second;
        for (const auto& m : c.moves) {
            char line[64];
            snprintf(line, sizeof line, "move=%s weight=%5.2f%%\n", m.first.c_str(), m.second * 100.0 / sum);
            want += line;
        }
        if (c.moves.empty()) {
            char line[64];
            // The key is expected in decimal here, though the case file holds it in hexadecimal.
            snprintf(line, sizeof line, "%" PRIu64 ": No such key\n", c.key);
            want = line;
        }
        CaptureStdout();
        int r = BookList(BOOK.c_str(), c.fen.c_str());
        EXPECT_EQ(GetCapturedStdout(), want);
        EXPECT_EQ(r, c.moves.empty() ? 1 : 0);

        // Room for a promotion such as e7e8q and its terminator.
        char text[6] = "";
        CaptureStdout();
        r = BookProbe(BOOK.c_str(), text, c.fen.c_str(), false);
        EXPECT_EQ(GetCapturedStdout(), "");
        if (c.moves.empty()) {
            EXPECT_EQ(r, 1);
        } else {
            EXPECT_EQ(r, 0);
            // With false as the last argument the probe must give the first move in file order,
            // whatever its weight.
            EXPECT_EQ(text, c.moves[0].first);
        }
    }
}

// The start position holds 13 entries, the first being the one served.
TEST_F(GnuchessBook, StartPosition) {
    const char* fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    CaptureStdout();
    EXPECT_EQ(BookList(BOOK.c_str(), fen), 0);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 13) << out;
    char text[6] = "";
    EXPECT_EQ(BookProbe(BOOK.c_str(), text, fen, false), 0);
    // "move=" takes five characters, so the first listed move starts at index 5.
    EXPECT_EQ(out.substr(5, 4), text);
}

}  // namespace
