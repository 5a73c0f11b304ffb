/*
 * Captures what GameEnd prints and compares it with the expected result lines, first for single
 * positions set up from texts, then for a game in which knights go out and back until the start
 * position recurs.
 */
#include "board/gameend.h"

#include <gtest/gtest.h>

#include "board_helpers.h"

static std::string GameEndText(const Position& p) {
    testing::internal::CaptureStdout();
    GameEnd(p);
    return testing::internal::GetCapturedStdout();
}

TEST(GameEnd, Messages) {
    struct Case {
        const char* fen;
        const char* text;
    };
    // An empty text means the game goes on. The clock rule begins at 100, so 99 prints nothing.
    static const Case CASES[] = {
        {START_FEN, ""},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 99 80", ""},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 100 80", "1/2-1/2 {Draw by 50 move rule}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "0-1 {Black mates}\n"},
        {"6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1", ""},
        {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "1-0 {White mates}\n"},
        // Both rules at once: the clock has run out and the side to move is mated.
        {"3R2k1/5ppp/8/8/8/8/8/6K1 b - - 120 1", "1/2-1/2 {Draw by 50 move rule}\n1-0 {White mates}\n"},
    };
    for (const Case& c : CASES) {
        Game g(c.fen);
        EXPECT_EQ(GameEndText(g.Now()), c.text) << c.fen;
    }
}

TEST(GameEnd, ThirdOccurrenceIsADraw) {
    Game g;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Eight plies restore the start position twice, which makes repeats 2 and this its third
    // occurrence.
    for (int i = 0; i < 8; i++) g.Play(cycle[i % 4]);
    EXPECT_EQ(GameEndText(g.Now()), "1/2-1/2 {Draw by repetition}\n");
    for (int i = 0; i < 4; i++) g.Play(cycle[i % 4]);
    EXPECT_EQ(g.Now().repeats, 3);
    // With repeats at 3 no message is expected any more.
    EXPECT_EQ(GameEndText(g.Now()), "");
}
