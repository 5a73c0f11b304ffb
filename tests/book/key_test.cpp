// Polyglot keys of FEN texts and the key table itself.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "book/book.h"
#include "book/random64.h"

namespace {

struct KeyCase {
    const char* fen;
    uint64_t key;
};

// Keys from an independent reader: castling subsets, en-passant squares that
// can and cannot be taken (by both sides), the four-field form with its
// trailing blank, and positions deep into a game.
const KeyCase KEY_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463B96181691FC9CULL},
    {"r1k5/p3r3/bp2ppnp/q2P1np1/P4PPB/1P1P3P/R2N1N2/3B1K1R b - - 0 33", 0x470dba6a4b65b06aULL},
    {"b7/N2nr2q/7k/2p3Q1/p4P2/2R5/2PP1K2/1N6 b - - 1 58", 0xf9b66dae5e3bb3f3ULL},
    {"8/q7/8/p1k5/8/8/3R4/2N1K3 w - - 20 156", 0xe8de35b3aa2e8fabULL},
    {"r1bqkbnr/pp1ppp1p/2n3p1/2p5/4P3/3P1N2/PPP2PPP/RNBQKB1R w KQkq - 0 4", 0x53d4ee64443ea74aULL},
    {"rnbqkb1r/pp2pp1p/6p1/2p5/8/2P1PN2/P2PBPPP/R1BQK2R b KQkq - 1 7", 0xbba0d59a1fc11fe4ULL},
    {"r5k1/ppp2pbp/2n2np1/4p3/4P1b1/2N1BN2/PPPRBPPP/6K1 b - - 0 13", 0x9903bf6b2ed91ac0ULL},
    {"3r3r/p1p1k1pp/1p3b2/3p3R/5P2/4P3/PP1N1P2/2KR4 w - - 2 21", 0x545850629dde25dfULL},
    {"3q1rk1/1b3pp1/np1p1n1p/3Pp3/B3P2B/5N2/1P3PPP/3Q1RK1 w - - 3 21", 0xe58c6e952243bc1cULL},
    {"r3k2r/pp2p2p/1q3pp1/2p2b2/2P5/P1P1Bn1P/4QPP1/3R1RK1 w kq - 0 21", 0x59ffbf62eea71cb5ULL},
    {"r1bqkb1r/pp3ppp/2np1n2/4p3/4P3/2N5/PPP2PPP/RNBQKB1R w Kk - 2 7", 0xef78ee81dc2f9b47ULL},
    {"r1bqkb1r/pp3ppp/2np1n2/4p3/4P3/2N5/PPP2PPP/RNBQKB1R w Qq - 2 7", 0x9442c32a0bae34aeULL},
    {"r1bqkb1r/pp3ppp/2np1n2/4p3/4P3/2N5/PPP2PPP/RNBQKB1R w Kq - 2 7", 0x54f06b63b095762eULL},
    {"rnbqkbnr/1ppp1ppp/p7/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3", 0xaeb84686e06605e0ULL},
    {"rnbqkbnr/pp1ppppp/8/8/1Pp5/2N2N2/P1PPPPPP/R1BQKB1R b KQkq b3 0 3", 0x104917195284e87bULL},
    {"rnbqkb1r/pppppppp/5n2/8/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3 0 2", 0x54c31263e9ad3b4fULL},
    {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 2", 0xbf29a6086ab02bd6ULL},
    {"k7/8/8/3PpK2/8/8/8/4r3 w - e6 0 3", 0x7c184952bacda1edULL},
    {"4k3/8/8/8/3pP3/8/7r/3RK3 b - e3 0 1", 0x87cc10e2bcce2d90ULL},
    {"rnbqkbnr/1p1ppppp/p7/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 ", 0x0dba49643499dd40ULL},
    {"rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 2", 0xbf29a6086ab02bd6ULL},
    {"rnbqk2r/1p2ppbp/p2p1np1/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 2 8", 0x502273f74d2b874eULL},
    {"r1bq1rk1/4bppp/p2p1n2/npp1p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 b - d3 ", 0x06ed606b3454057cULL},
    {"r1bqk1nr/pp2ppbp/2np2p1/2p5/4P3/2NPB1P1/PPP2PBP/R2QK1NR b KQkq - 1 6", 0x103f9237eb05dda6ULL},
    {"r1bqk2r/pp1pbppp/2n1pn2/8/2P1P3/PNN5/1P3PPP/R1BQKB1R b KQkq e3 0 8", 0x00a1ab240fcfc177ULL},
    {"rnb2bn1/5k2/R1q5/2ppppp1/1P1P1PPp/1PP4P/1B2P2R/1N1Q1BK1 b - - 0 23", 0xd1bc8bef0d7a9161ULL},
};

TEST(BookKey, MatchesPublishedKeys) {
    for (const KeyCase& c : KEY_CASES) EXPECT_EQ(BookKey(c.fen), c.key) << c.fen;

    // Every "FEN|key" and "FEN|key|entries" line of the shared case file.
    std::string path = std::string(CORV_SHARED_DIR) + "/data/book-cases.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "no reference data: book cases";
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        size_t bar = line.find('|');
        if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
        uint64_t key = std::stoull(line.substr(bar + 1, line.find('|', bar + 1) - bar - 1), nullptr, 16);
        EXPECT_EQ(BookKey(line.substr(0, bar).c_str()), key) << line;
        n++;
    }
    EXPECT_GT(n, 0);
}

// The move counters add nothing, and an en-passant square adds its number
// only when a pawn of the mover stands beside the pawn that stepped, on
// either side and on the edge files.
TEST(BookKey, EnPassantOnlyWhenTakeable) {
    EXPECT_EQ(BookKey("rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq e3 0 2"),
              BookKey("rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 7 40"));
    EXPECT_NE(BookKey("4k3/8/8/8/3pP3/8/7r/3RK3 b - e3 0 1"), BookKey("4k3/8/8/8/3pP3/8/7r/3RK3 b - - 0 1"));
    EXPECT_EQ(BookKey("4k3/8/8/8/3PP3/8/7r/3RK3 b - e3 0 1"), BookKey("4k3/8/8/8/3PP3/8/7r/3RK3 b - - 0 1"));
    EXPECT_EQ(BookKey("4k3/8/8/8/4P3/3p4/7r/3RK3 b - e3 0 1"),
              BookKey("4k3/8/8/8/4P3/3p4/7r/3RK3 b - - 0 1"));
    EXPECT_NE(BookKey("4k3/8/8/8/4Pp2/8/7r/3RK3 b - e3"), BookKey("4k3/8/8/8/4Pp2/8/7r/3RK3 b - -"));
    EXPECT_NE(BookKey("7k/8/8/pP6/8/8/8/7K w - a6 0 1"), BookKey("7k/8/8/pP6/8/8/8/7K w - -"));
    EXPECT_EQ(BookKey("7k/8/8/6Pp/8/8/8/K7 w - h6 0 1") ^ BookKey("7k/8/8/6Pp/8/8/8/K7 w - - 0 1"),
              Random64[RANDOM64_EN_PASSANT + 7]);
}

// Damaged FEN texts give some key without touching memory outside the board.
TEST(BookKey, DamagedFenTextIsHarmless) {
    const char* texts[] = {
        "",
        "   ",
        "w",
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp w",
        "8/8/8/8/8/8/8/8/8/8/8/8/K7/8 b KQkqKQkqKQkq h9",
        "99999999/9/9 w - a",
        "k7/8/8/8/8/8/8/7K w - h6",
        "k7/8/8/8/8/8/8/7K b - a3",
    };
    for (const char* t : texts) (void)BookKey(t);
    // The rows past the eighth are dropped, so the extra rows change nothing.
    EXPECT_EQ(BookKey("k7/8/8/8/8/8/8/7K/KKKK w - -"), BookKey("k7/8/8/8/8/8/8/7K w - -"));
}

// The compiled table is the published one, number for number.
TEST(BookKey, TableMatchesPublishedNumbers) {
    std::string path = std::string(CORV_SHARED_DIR) + "/data/polyglot-random64.txt";
    FILE* f = fopen(path.c_str(), "r");
    if (!f) GTEST_SKIP() << "no reference data: Polyglot random numbers";
    int n = 0;
    uint64_t v;
    while (fscanf(f, "%" SCNx64, &v) == 1) {
        ASSERT_LT(n, RANDOM64_SIZE);
        EXPECT_EQ(Random64[n], v) << "entry " << n;
        n++;
    }
    fclose(f);
    EXPECT_EQ(n, RANDOM64_SIZE);
}

}  // namespace
