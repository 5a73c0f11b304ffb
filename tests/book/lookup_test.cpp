// Book lookups in small files written by the tests: the binary search, the
// entry limit, the listing, and damaged or missing files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Polyglot code of a coordinate text such as "e2e4" or "a7a8q".
uint16_t Code(const char* text) {
    int from = (text[1] - '1') * 8 + (text[0] - 'a');
    int to = (text[3] - '1') * 8 + (text[2] - 'a');
    int promo = 0;
    if (text[4]) promo = int(std::string("nbrq").find(text[4])) + 1;
    return uint16_t(promo << 12 | from << 6 | to);
}

// A lone white king on sq: 64 positions with distinct keys.
std::string KingFen(int sq) {
    std::string fen;
    for (int row = 7; row >= 0; row--) {
        int file = sq % 8;
        if (sq / 8 == row) {
            if (file) fen += char('0' + file);
            fen += 'K';
            if (file < 7) fen += char('0' + 7 - file);
        } else {
            fen += '8';
        }
        if (row) fen += '/';
    }
    return fen + " w - - 0 1";
}

struct Pos {
    std::string fen;
    uint64_t key;
};

// The 64 king positions in ascending key order.
std::vector<Pos> SortedPositions() {
    std::vector<Pos> v;
    for (int sq = 0; sq < 64; sq++) v.push_back({KingFen(sq), BookKey(KingFen(sq).c_str())});
    std::sort(v.begin(), v.end(), [](const Pos& a, const Pos& b) { return a.key < b.key; });
    return v;
}

BookEntry Entry(uint64_t key, uint16_t move, uint16_t weight = 1) { return {key, move, weight, 0}; }

class BookFile : public testing::Test {
   protected:
    void SetUp() override {
        std::string tmpl = testing::TempDir() + "corv-book-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/book.bin";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the entries big-endian, then the raw tail bytes.
    void Write(const std::vector<BookEntry>& entries, const std::string& tail = "") {
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (const BookEntry& e : entries) {
            uint8_t b[16];
            for (int i = 0; i < 8; i++) b[i] = uint8_t(e.key >> (56 - 8 * i));
            b[8] = uint8_t(e.move >> 8), b[9] = uint8_t(e.move);
            b[10] = uint8_t(e.weight >> 8), b[11] = uint8_t(e.weight);
            for (int i = 0; i < 4; i++) b[12 + i] = uint8_t(e.learn >> (24 - 8 * i));
            fwrite(b, 1, 16, f);
        }
        fwrite(tail.data(), 1, tail.size(), f);
        fclose(f);
    }

    // BookProbe on the test file: the move text, or "" with the printed output.
    std::string Probe(const std::string& fen, std::string* printed = nullptr) {
        char text[6] = "?";
        CaptureStdout();
        int r = BookProbe(path.c_str(), text, fen.c_str(), random);
        std::string out = GetCapturedStdout();
        if (printed)
            *printed = out;
        else
            EXPECT_EQ(out, "") << fen;
        return r == 0 ? std::string(text) : std::string();
    }

    // BookList on the test file: its result and output.
    int List(const std::string& fen, std::string* printed) {
        CaptureStdout();
        int r = BookList(path.c_str(), fen.c_str());
        *printed = GetCapturedStdout();
        return r;
    }

    std::string NoSuchKey(const std::string& fen) {
        char line[64];
        snprintf(line, sizeof line, "%" PRIu64 ": No such key\n", BookKey(fen.c_str()));
        return line;
    }

    std::string dir, path;
    bool random = false;  // the RandBook setting
};

// Every entry of sorted books of many sizes is found, the first and the last
// included, and keys below, between and above the entries are not.
TEST_F(BookFile, BinarySearchFindsEveryKeyAndNoOther) {
    std::vector<Pos> pos = SortedPositions();
    for (int n : {1, 2, 3, 4, 7, 8, 9, 16, 17, 31}) {
        // The book holds the odd positions; the even ones fall around them.
        std::vector<BookEntry> book;
        for (int i = 0; i < n; i++) book.push_back(Entry(pos[2 * i + 1].key, uint16_t(i + 1)));
        Write(book);
        for (int i = 0; i < n; i++) {
            char want[6];
            BookMoveText(uint16_t(i + 1), want);
            EXPECT_EQ(Probe(pos[2 * i + 1].fen), want) << "size " << n << " entry " << i;
        }
        for (int i = 0; i <= n; i++) EXPECT_EQ(Probe(pos[2 * i].fen), "") << "size " << n << " gap " << i;
    }
}

// Without a random pick the first entry of the key wins whatever the weights; with
// it the move is one of the key's entries.
TEST_F(BookFile, FirstEntryUnlessRandom) {
    std::vector<Pos> pos = SortedPositions();
    Write({Entry(pos[0].key, Code("a2a3"), 60000), Entry(pos[1].key, Code("e2e4"), 1),
           Entry(pos[1].key, Code("d2d4"), 50000), Entry(pos[1].key, Code("g1f3"), 65535),
           Entry(pos[2].key, Code("h2h3"), 60000)});
    EXPECT_EQ(Probe(pos[1].fen), "e2e4");
    random = true;
    for (int i = 0; i < 5; i++) {
        std::string m = Probe(pos[1].fen);
        EXPECT_TRUE(m == "e2e4" || m == "d2d4" || m == "g1f3") << m;
    }
}

// Castling is stored as the king taking its own rook and comes back as the
// king's move; promotions carry their letter.
TEST(BookMoveText, CoordinatesCastlingAndPromotions) {
    const struct {
        uint16_t code;
        const char* text;
    } cases[] = {
        {Code("e2e4"), "e2e4"},
        {Code("a1h8"), "a1h8"},
        {Code("h8a1"), "h8a1"},
        {Code("e1h1"), "e1g1"},
        {Code("e1a1"), "e1c1"},
        {Code("e8h8"), "e8g8"},
        {Code("e8a8"), "e8c8"},
        {Code("e1g1"), "e1g1"},
        {Code("e7e8q"), "e7e8q"},
        {Code("b2b1n"), "b2b1n"},
        {Code("c7c8b"), "c7c8b"},
        {Code("d2d1r"), "d2d1r"},
        {Code("e1h1q"), "e1h1q"},                    // not castling once a promotion letter is there
        {uint16_t(5 << 12 | Code("a7a8")), "a7a8"},  // codes beyond the four pieces add no letter
        {uint16_t(0x8000 | Code("e1h1")), "e1g1"},   // the unused top bit is ignored
    };
    for (const auto& c : cases) {
        char text[6];
        BookMoveText(c.code, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(BookFile, CastlingComesBackAsKingMove) {
    std::vector<Pos> pos = SortedPositions();
    Write({Entry(pos[5].key, Code("e1h1")), Entry(pos[6].key, Code("e8a8"))});
    EXPECT_EQ(Probe(pos[5].fen), "e1g1");
    EXPECT_EQ(Probe(pos[6].fen), "e8c8");
}

// A hundred entries of one key are served, a hundred and one refused with
// the message, whether the run ends at another key or at the end of the file.
TEST_F(BookFile, HundredEntriesServedHundredOneRefused) {
    std::vector<Pos> pos = SortedPositions();
    for (bool atEnd : {false, true}) {
        for (int n : {100, 101}) {
            std::vector<BookEntry> book = {Entry(pos[0].key, Code("a2a3"))};
            for (int i = 0; i < n; i++) book.push_back(Entry(pos[1].key, uint16_t(i + 1)));
            if (!atEnd) book.push_back(Entry(pos[2].key, Code("h2h3")));
            Write(book);
            std::string out, list;
            std::string move = Probe(pos[1].fen, &out);
            int r = List(pos[1].fen, &list);
            SCOPED_TRACE(testing::Message() << n << " entries, at end " << atEnd);
            if (n == 100) {
                EXPECT_EQ(move, "a1b1");  // code 1
                EXPECT_EQ(out, "");
                EXPECT_EQ(r, 0);
                EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 100);
                EXPECT_EQ(list.substr(0, 24), "move=a1b1 weight= 1.00%\n");
            } else {
                EXPECT_EQ(move, "");
                EXPECT_EQ(out, "#DEBUG: Too many moves in this position (max=100)\n");
                EXPECT_EQ(r, 1);
                EXPECT_EQ(list, "Too many moves in this position (max=100)\n");
            }
        }
    }
}

// Shares in file order, "%5.2f" wide; all weights 0 give 0.00% each.
TEST_F(BookFile, ListShowsShares) {
    std::vector<Pos> pos = SortedPositions();
    Write({Entry(pos[0].key, Code("a2a3"), 7), Entry(pos[1].key, Code("e2e4"), 1),
           Entry(pos[1].key, Code("d2d4"), 19), Entry(pos[2].key, Code("e2e4"), 65535),
           Entry(pos[2].key, Code("d2d4"), 65535), Entry(pos[3].key, Code("g1f3"), 0),
           Entry(pos[3].key, Code("e1h1"), 0), Entry(pos[4].key, Code("c2c4"), 3)});
    std::string out;
    EXPECT_EQ(List(pos[1].fen, &out), 0);
    EXPECT_EQ(out, "move=e2e4 weight= 5.00%\nmove=d2d4 weight=95.00%\n");
    EXPECT_EQ(List(pos[2].fen, &out), 0);
    EXPECT_EQ(out, "move=e2e4 weight=50.00%\nmove=d2d4 weight=50.00%\n");
    EXPECT_EQ(List(pos[3].fen, &out), 0);
    EXPECT_EQ(out, "move=g1f3 weight= 0.00%\nmove=e1g1 weight= 0.00%\n");
    EXPECT_EQ(List(pos[4].fen, &out), 0);
    EXPECT_EQ(out, "move=c2c4 weight=100.00%\n");
    EXPECT_EQ(List(pos[5].fen, &out), 1);
    EXPECT_EQ(out, NoSuchKey(pos[5].fen));
}

TEST_F(BookFile, NoSuchKeyPrintsKeyInDecimal) {
    Write({});
    std::string out;
    EXPECT_EQ(List("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", &out), 1);
    EXPECT_EQ(out, "5060803636482931868: No such key\n");
}

// Trailing bytes that do not make a whole entry are never read as one, even
// when they begin with the key asked for; the whole entries stay usable.
TEST_F(BookFile, TrailingPartialEntryIsIgnored) {
    std::vector<Pos> pos = SortedPositions();
    for (int tail = 1; tail < 16; tail++) {
        std::string bytes;
        for (int i = 0; i < 8; i++) bytes += char(uint8_t(pos[3].key >> (56 - 8 * i)));
        bytes += std::string(8, '\x01');
        Write({Entry(pos[1].key, Code("e2e4")), Entry(pos[3].key, Code("d2d4")),
               Entry(pos[3].key, Code("c2c4"))},
              bytes.substr(0, size_t(tail)));
        SCOPED_TRACE(testing::Message() << tail << " trailing bytes");
        EXPECT_EQ(Probe(pos[1].fen), "e2e4");
        EXPECT_EQ(Probe(pos[3].fen), "d2d4");
        EXPECT_EQ(Probe(pos[4].fen), "");
        std::string out;
        EXPECT_EQ(List(pos[3].fen, &out), 0);
        EXPECT_EQ(out, "move=d2d4 weight=50.00%\nmove=c2c4 weight=50.00%\n");
    }
    // Read 16 bytes back from the end, this file would show an entry of
    // pos[4] (h2h4) made of the last entry's tail and the 8 stray bytes.
    uint64_t k4 = pos[4].key;
    Write(
        {Entry(pos[1].key, Code("e2e4")), {pos[3].key, uint16_t(k4 >> 48), uint16_t(k4 >> 32), uint32_t(k4)}},
        std::string{char(Code("h2h4") >> 8), char(Code("h2h4") & 0xFF), 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(Probe(pos[4].fen), "");
    EXPECT_EQ(Probe(pos[1].fen), "e2e4");
    // Only a partial entry: nothing to find.
    Write({}, std::string(15, '\0'));
    EXPECT_EQ(Probe(pos[0].fen), "");
}

// Unsorted files: every request ends, stays inside the file, and a move it
// returns always belongs to the key asked for.
TEST_F(BookFile, UnsortedFileIsHarmless) {
    std::vector<Pos> pos = SortedPositions();
    std::vector<BookEntry> reversed, shuffled;
    for (int i = 40; i >= 0; i--) reversed.push_back(Entry(pos[i].key, uint16_t(i + 1)));
    for (int i = 0; i < 41; i++)
        shuffled.push_back(Entry(pos[(i * 17) % 41].key, uint16_t((i * 17) % 41 + 1)));
    for (const auto& book : {reversed, shuffled}) {
        Write(book);
        for (int i = 0; i < 41; i++) {
            char want[6];
            BookMoveText(uint16_t(i + 1), want);
            std::string m = Probe(pos[i].fen);
            EXPECT_TRUE(m == "" || m == want) << i << ": " << m;
            std::string out;
            int r = List(pos[i].fen, &out);
            if (r == 0)
                EXPECT_EQ(out, "move=" + std::string(want) + " weight=100.00%\n");
            else
                EXPECT_EQ(out, NoSuchKey(pos[i].fen));
        }
    }
}

TEST_F(BookFile, EmptyFileHasNoMoves) {
    Write({});
    std::vector<Pos> pos = SortedPositions();
    EXPECT_EQ(Probe(pos[0].fen), "");
    std::string out;
    EXPECT_EQ(List(pos[0].fen, &out), 1);
    EXPECT_EQ(out, NoSuchKey(pos[0].fen));
}

// Only whole entries count; a name that is no file gives -1, silently.
TEST_F(BookFile, EntryCount) {
    struct Case {
        int entries;
        const char* tail;
        int64_t want;
    } cases[] = {{0, "", 0}, {0, "fifteen bytes!!", 0}, {1, "", 1}, {2, "x", 2}};
    for (const Case& c : cases) {
        Write(std::vector<BookEntry>(size_t(c.entries), Entry(1, Code("e2e4"))), c.tail);
        EXPECT_EQ(BookEntryCount(path.c_str()), c.want) << c.entries << " + " << strlen(c.tail);
    }
    CaptureStdout();
    EXPECT_EQ(BookEntryCount((dir + "/none.bin").c_str()), -1);
    EXPECT_EQ(BookEntryCount(dir.c_str()), -1);
    EXPECT_EQ(GetCapturedStdout(), "");
}

// A file that cannot be opened prints one "name: reason" line and gives no move.
TEST_F(BookFile, UnopenableFileIsReported) {
    std::string fen = KingFen(0);
    std::string missing = dir + "/none.bin";
    for (const std::string& name : {missing, dir, std::string()}) {
        const char* reason = name == dir ? "Is a directory" : "No such file or directory";
        std::string want = (name.empty() ? "" : name + ": ") + reason + "\n";  // as perror prints it
        char text[6] = "";
        CaptureStdout();
        EXPECT_EQ(BookProbe(name.c_str(), text, fen.c_str(), false), 1);
        EXPECT_EQ(GetCapturedStdout(), want);
        CaptureStdout();
        EXPECT_EQ(BookList(name.c_str(), fen.c_str()), 1);
        EXPECT_EQ(GetCapturedStdout(), want);
    }
}

}  // namespace
