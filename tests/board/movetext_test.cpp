/*
 * Checks the translation between move texts such as e7e8q and packed move words, in both
 * directions. A word is kept from the mover's side, with the ranks mirrored for Black, while a
 * text uses the real ranks. Reading therefore needs the position, and writing needs a flag for the
 * colour. The helpers that unpack a word are checked on literal words.
 */
#include <gtest/gtest.h>

#include "board_helpers.h"

struct TextCase {
    const char* fen;
    const char* moves;
    const char* text;
    // From the low byte up: kind, from square, to square, promotion piece. Black's e7e5 is
    // 0x001C0C01, from 12 (e2) to 28 (e4), because Black's ranks are mirrored.
    Move expected;
};

TEST(MoveText, TextToMoveCases) {
    static const TextCase CASES[] = {
        {"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", nullptr, "e7e8q", 0x053C3411},
        {"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", nullptr, "e7e8", 0x003C3411},  // no generator makes this
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", nullptr, "e7d8n", 0x023B3419},
        {START_FEN, "e2e4", "e7e5", 0x001C0C01},
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "e5d6", 0x002B2429},
        // A push onto the square of an en-passant field that no pawn can use
        // stays a push, the word the generator makes.
        {"4k3/8/8/4P3/8/8/8/4K3 w - e6 0 1", nullptr, "e5e6", 0x002C2401},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", nullptr, "e1c1", LONG_CASTLE_MOVE},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", nullptr, "e1g1", SHORT_CASTLE_MOVE},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", nullptr, "e8c8", LONG_CASTLE_MOVE},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, "e1f1", 0x00050406},
        {"4k3/8/8/8/8/8/8/3qK3 w - - 0 1", nullptr, "e1d1", 0x0003040E},
        {START_FEN, nullptr, "b1c3", 0x00120102},
        {START_FEN, nullptr, "e3e4", 0x001C1400},  // empty from square: kind 0
    };
    for (const TextCase& c : CASES) {
        Game g(c.fen, c.moves);
        EXPECT_EQ(TextToMove(g.Now(), c.text), c.expected) << c.fen << " " << c.text;
    }
}

TEST(MoveText, ShortOrBadTextsGiveNoMove) {
    Game g;
    // Each text lives in a buffer exactly its own size, so a read past the
    // terminator would show under the address sanitizer.
    for (const char* text : {"", "e", "e2", "e2e", "i2e4", "e9e4", "e2e0", "E2E4"}) {
        std::vector<char> buf(text, text + std::strlen(text) + 1);
        EXPECT_EQ(TextToMove(g.Now(), buf.data()), 0u) << text;
    }
    // The same position accepts a well-formed text, so the zeros above come from the texts and not
    // from the board.
    EXPECT_EQ(TextToMove(g.Now(), "e2e4"), 0x001C0C01u);
}

TEST(MoveText, MoveToTextUsesTheRealRanks) {
    char buf[6];
    MoveToText(buf, SHORT_CASTLE_MOVE, 0);
    EXPECT_STREQ(buf, "e1g1");
    MoveToText(buf, SHORT_CASTLE_MOVE, 1);
    EXPECT_STREQ(buf, "e8g8");
    MoveToText(buf, 0x053C3411, 0);
    EXPECT_STREQ(buf, "e7e8q");
    // The flag mirrors the ranks and leaves the files alone: b7 becomes b2 and a8 becomes a1.
    MoveToText(buf, MoveWord(KIND_CAPTURE_PROMOTION, B7, A8, KNIGHT), 1);
    EXPECT_STREQ(buf, "b2a1n");
    MoveToText(buf, MoveWord(KIND_PROMOTION, E7, E8, ROOK), 0);
    EXPECT_STREQ(buf, "e7e8r");
    MoveToText(buf, MoveWord(KIND_PROMOTION, E7, E8, BISHOP), 0);
    EXPECT_STREQ(buf, "e7e8b");
}

TEST(MoveText, MoveWordHelpers) {
    Move m = 0x053C3419;
    EXPECT_EQ(MoveKind(m), KIND_CAPTURE_PROMOTION);
    EXPECT_EQ(MoveFrom(m), E7);
    EXPECT_EQ(MoveTo(m), E8);
    EXPECT_EQ(MovePromo(m), QUEEN);
    EXPECT_TRUE(IsCapture(m));
    // En passant lands on an empty square but is still a capture; its kind 0x29 has bit 8 set, as
    // 0x19 has.
    EXPECT_TRUE(IsCapture(0x002B2429));
    EXPECT_FALSE(IsQuiet(m));
    EXPECT_TRUE(IsQuiet(SHORT_CASTLE_MOVE));
    EXPECT_TRUE(IsQuiet(LONG_CASTLE_MOVE));
    EXPECT_TRUE(IsQuiet(0x00120102));
}
