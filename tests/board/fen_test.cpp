/*
 * Checks ParseFen, WriteFen and PrintBoard against fixed texts and boards. The parsing tests place
 * the current record of a PositionStack with NewGame or by hand, then let ParseFen replace what
 * stands there and play an optional move list from it. Accepted texts are judged by the record's
 * fields and a key computed afresh, rejected ones by comparing the record array byte for byte with
 * an earlier copy. Where current ends up matters throughout: a knight move adds a record, while a
 * pawn move in a list goes back to the first one.
 */
#include <gtest/gtest.h>

#include "board/keys.h"
#include "board_helpers.h"

// The board part takes at most 71 characters (64 squares and 7 slashes) and the side, rights, en
// passant square and blanks 11 more, so 100 also leaves room for the terminator.
static std::string Fen(const Position& p) {
    char buf[100];
    WriteFen(p, buf);
    return buf;
}

TEST(Fen, StartTextGivesTheStartRecord) {
    static PositionStack a, b;
    a.current = NewGame(a);
    b.current = NewGame(b);
    ASSERT_EQ(ParseFen(b, START_FEN, nullptr), 1);
    EXPECT_EQ(b.current, b.positionStack);
    // Comparing bytes covers the counters and any padding too. Both stacks are static and start
    // zeroed, so bytes that neither function writes still compare equal.
    EXPECT_EQ(std::memcmp(a.positionStack, b.positionStack, sizeof(Position)), 0);
    EXPECT_EQ(Fen(*b.current), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ");
}

TEST(Fen, AcceptedFieldValues) {
    // The castle flags are relative to the side to move. "Kq" with White to move is the own short
    // and the opponent's long side; with Black to move it is the opponent's short and the own long
    // side.
    struct Case {
        const char* fen;
        uint8_t castle, epFile, rule50;
        uint32_t black;
    };
    // The clock is kept in eight bits, so 300 is accepted and stored as 300 - 256 = 44. A d6 or d3
    // field gives file 3 even when no pawn can capture there.
    static const Case CASES[] = {
        {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", 0, NO_EP_FILE, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", CASTLE_ALL, NO_EP_FILE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", CASTLE_OWN_LONG | CASTLE_OPP_SHORT, NO_EP_FILE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", CASTLE_OWN_SHORT | CASTLE_OPP_LONG, NO_EP_FILE, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qKKq - 0 1", CASTLE_OWN_SHORT | CASTLE_OPP_LONG, NO_EP_FILE, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3 w - - 300 1", 0, NO_EP_FILE, 44, 0},
        // Rights without their king or rook are dropped.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, NO_EP_FILE, 0, 0},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", CASTLE_OWN_SHORT | CASTLE_OPP_LONG, NO_EP_FILE, 0, 0},
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", CASTLE_OPP, NO_EP_FILE, 0, 0},
        {"r3k2r/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", CASTLE_OPP, NO_EP_FILE, 0, 0},
        {"1n2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_OWN | CASTLE_OPP_SHORT, NO_EP_FILE, 0, 0},
        // En passant: a field some pawn can use, and fields no pawn can use.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, 3, 0, 0},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 0, 3, 0, 1},
        {"rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0 2", CASTLE_ALL, 3, 0, 0},
        {"4k3/8/3n4/8/8/8/8/4K3 w - d6 0 1", 0, 3, 0, 0},
        // The side to move may be in check; the clock can be missing or "-0".
        {"4k3/8/8/8/8/8/8/4K2r w - - -0 1", 0, NO_EP_FILE, 0, 0},
        // Fifteen queens and a king: the most men a side may have.
        {"kn6/nn6/8/3QQQQQ/QQQQQQQQ/2QQ4/8/7K w - - 0 1", 0, NO_EP_FILE, 0, 0},
        // Blanks between fields.
        {"4k3/8/8/8/8/8/8/4K3  b  -  -  5", 0, NO_EP_FILE, 5, 1},
    };
    for (const Case& c : CASES) {
        // The static stack outlives each pass of the loop, so NewGame has to set current afresh
        // before the next text is read.
        static PositionStack st;
        st.current = NewGame(st);
        ASSERT_EQ(ParseFen(st, c.fen, nullptr), 1) << c.fen;
        const Position& p = *st.current;
        EXPECT_EQ(p.castle, c.castle) << c.fen;
        EXPECT_EQ(p.epFile, c.epFile) << c.fen;
        EXPECT_EQ(p.rule50, c.rule50) << c.fen;
        EXPECT_EQ(p.blackToMove, c.black) << c.fen;
        EXPECT_EQ(p.repeats, 0) << c.fen;
        EXPECT_EQ(p.key, FullKey(p)) << c.fen;
    }
}

// The en passant cases at the end fail because a pawn stands ready to capture while the double
// step is impossible: no enemy pawn beside it, or a piece on the target square. Without such a
// pawn the field is accepted, as the knight on d6 shows in the test above.
TEST(Fen, RejectedTextsLeaveTheStackAsItWas) {
    static const char* BAD[] = {
        // Fields and their syntax.
        "",
        "8/8/8/8/8/8/8/8",
        "4k3/8/8/8/8/8/8/4K3 w -",
        "4k3/8/8/8/8/8/8/4K3 x - -",
        "4k3/8/8/8/8/8/8/4K3 W - -",
        "4k3/8/8/8/8/8/8/4K3 white - -",
        "4k3/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/4K2 w - -",
        "4k3/8/8/8/8/8/8/4K22 w - -",
        "4k3/8/8/8/8/8/8/4K4 w - -",
        "4k3/8/8/8/8/8/8/9 w - -",
        "4k3/8/8/8/8/8/8/4K0 w - -",
        "4k3/8/8/8/8/x7/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/4K3 w KX -",
        "4k3/8/8/8/8/8/8/4K3 w - - -1 1",
        "4k3/8/8/8/8/8/8/4K3 w - e3",
        "4k3/8/8/8/8/8/8/4K3 b - e6",
        "4k3/8/8/8/8/8/8/4K3 w - e",
        "4k3/8/8/8/8/8/8/4K3 w - i6",
        // Kings, men and pawns.
        "8/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/8 w - -",
        "4k3/8/8/8/8/8/8/3KK3 w - -",
        "3kk3/8/8/8/8/8/8/4K3 w - -",
        "kn6/nn6/8/3QQQQQ/QQQQQQQQ/2QQ4/P7/7K w - -",
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",
        "4k3/pppppppp/p7/8/8/8/8/4K3 b - -",
        "4k3/8/8/8/8/8/8/P3K3 w - -",
        "3Pk3/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/8/8/8/8/p3K3 b - -",
        // The side that has just moved is in check.
        "4k3/8/8/8/8/8/8/4R1K1 w - -",
        // En passant that a pawn could use wrongly.
        "4k3/8/8/4P3/8/8/8/4K3 w - d6",
        "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6",
        "4k3/8/8/8/3p4/8/8/4K3 b - e3",
    };
    static PositionStack st, before;
    // The two pawn moves end on record 0 and the two knight moves add records 1 and 2. A parser
    // that wrote to the first record or moved current before rejecting a text would therefore be
    // noticed.
    st.current = NewGame(st);
    ParseFen(st, START_FEN, "e2e4 e7e5 g1f3 b8c6");
    // The copied current still points into st, which is why the two pointers can be compared
    // directly below.
    before = st;
    for (const char* fen : BAD) {
        EXPECT_EQ(ParseFen(st, fen, nullptr), 0) << fen;
        EXPECT_EQ(st.current, before.current) << fen;
        EXPECT_EQ(std::memcmp(st.positionStack, before.positionStack, sizeof st.positionStack), 0) << fen;
    }
    std::string longText(216, ' ');
    // As many blanks are replaced as START_FEN has characters, so the length stays 216. The same
    // text cut to 215 is accepted, which puts the limit there and shows that trailing blanks alone
    // do no harm.
    longText.replace(0, std::strlen(START_FEN), START_FEN);
    EXPECT_EQ(ParseFen(st, longText.c_str(), nullptr), 0);
    longText.resize(215);
    EXPECT_EQ(ParseFen(st, longText.c_str(), nullptr), 1);
}

TEST(Fen, RejectedMoveListsLeaveTheStackAsItWas) {
    static const char* BAD[] = {
        "e2e5",                                          // not a legal move
        "e2e4 e7e5 e1e3",                                // illegal later in the list
        "e2e4 e2e4",                                     // White's pawn, Black to move
        "e2e4 e7e5x",                                    // too long a text
        "e2e4 e7e",                                      // too short a text
        "a2a4 b7b5 a4b5 a7a5 b5b6 a5a4 b6b7 a4a3 b7a8",  // promotion without its letter
        "e2e4 ~~~~",
    };
    static PositionStack st, before;
    st.current = NewGame(st);
    ParseFen(st, START_FEN, "g1f3 g8f6");
    before = st;
    for (const char* moves : BAD) {
        EXPECT_EQ(ParseFen(st, START_FEN, moves), 0) << moves;
        // Lists such as "e2e4 e7e5 e1e3" begin with legal moves, so nothing of those may remain
        // once a later one fails. Record 2 is where the two knight moves left the game.
        EXPECT_EQ(st.current, st.positionStack + 2) << moves;
        EXPECT_EQ(std::memcmp(st.positionStack, before.positionStack, sizeof st.positionStack), 0) << moves;
    }
    // The line from the list above passes once the last move names its piece, so the missing
    // letter was the only reason to refuse it.
    EXPECT_EQ(ParseFen(st, START_FEN, "a2a4 b7b5 a4b5 a7a5 b5b6 a5a4 b6b7 a4a3 b7a8q"), 1);
}

TEST(Fen, MoveListsRestartAtTheFirstRecord) {
    static PositionStack st;
    st.current = NewGame(st);
    ASSERT_EQ(ParseFen(st, START_FEN, "e2e4 e7e5 g1f3"), 1);
    // Both pawn moves land on record 0 and g1f3 adds record 1. That is why record 0 below carries
    // the e-file of e7e5.
    EXPECT_EQ(st.current, st.positionStack + 1);
    EXPECT_EQ(Fen(*st.current), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - ");
    EXPECT_EQ(st.positionStack[0].epFile, 4);
    EXPECT_EQ(st.current->rule50, 1);
    EXPECT_EQ(st.current->key, FullKey(*st.current));
    // A list played onto a game in progress, without a new game, stays where the game is.
    ASSERT_EQ(ParseFen(st, START_FEN, "g1f3 g8f6 f3g1 f6g8"), 1);
    // The start position replaces record 1, where the game stood, and four knight moves lead to 1
    // + 4 = 5. The last position equals the one on record 1, hence one repeat over four plies of
    // history.
    EXPECT_EQ(st.current, st.positionStack + 5);
    EXPECT_EQ(st.current->repeats, 1);
    EXPECT_EQ(st.current->historyPlies, 4u);
    ASSERT_EQ(ParseFen(st, START_FEN, ""), 1);
    EXPECT_EQ(st.current, st.positionStack + 5);
    // The record is reused but its history count starts again at 0, so the records below it no
    // longer belong to this line.
    EXPECT_EQ(st.current->historyPlies, 0u);
}

TEST(Fen, MoveListsKeepRoomForTheSearch) {
    // A game far along the stack (a position command without a new game).
    const int room = STACK_SIZE - SEARCH_RESERVE - 1;
    // The value of room is the highest record index a game may stand on. Starting 100 below it,
    // the 100 knight moves fit exactly and a 101st does not.
    const int start = room - 100;
    std::string moves;
    const char* cycle[] = {"g1f3 ", "g8f6 ", "f3g1 ", "f6g8 "};
    for (int i = 0; i < 100; i++) moves += cycle[i % 4];
    static PositionStack st, before;
    // Current is placed by hand. ParseFen writes the start position at that record, so the records
    // in between need no moves of their own.
    st.current = NewGame(st) + start;
    ASSERT_EQ(ParseFen(st, START_FEN, moves.c_str()), 1);
    EXPECT_EQ(st.current - st.positionStack, room);
    st.current = st.positionStack + start;
    before = st;
    std::string tooMany = moves + cycle[100 % 4];
    EXPECT_EQ(ParseFen(st, START_FEN, tooMany.c_str()), 0);
    EXPECT_EQ(st.current, st.positionStack + start);
    EXPECT_EQ(std::memcmp(st.positionStack, before.positionStack, sizeof st.positionStack), 0);
    // A pawn move in the list starts the line again at the first record.
    std::string both = moves + "e2e4 e7e5 " + moves;
    // The first hundred plies reach the limit, but e2e4 needs no further record because it goes to
    // record 0. Then e7e5 stays there and the last hundred plies end on record 100.
    ASSERT_EQ(ParseFen(st, START_FEN, both.c_str()), 1);
    EXPECT_EQ(st.current, st.positionStack + 100);
    // With no room left at the game's record, the position goes to the first one.
    st.current = st.positionStack + room + 1;
    ASSERT_EQ(ParseFen(st, START_FEN, nullptr), 1);
    EXPECT_EQ(st.current, st.positionStack);
}

TEST(Fen, WriteThenReadGivesTheSameRecord) {
    static const char* FENS[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1pppp/8/3p4/8/8/PPPPPPPP/RNBQKBNR w KQkq d6 0 2",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1",
    };
    for (const char* fen : FENS) {
        static PositionStack a, b;
        a.current = NewGame(a);
        b.current = NewGame(b);
        ASSERT_EQ(ParseFen(a, fen, nullptr), 1) << fen;
        Position copy = *a.current;
        std::string text = Fen(*a.current);
        // Writing must not alter the record, even for Black to move, where the board is stored
        // mirrored.
        EXPECT_EQ(std::memcmp(&copy, a.current, sizeof copy), 0);
        ASSERT_EQ(ParseFen(b, text.c_str(), nullptr), 1) << text;
        // The written text has no clocks, so the records are compared through SamePosition, which
        // leaves the counters out.
        EXPECT_TRUE(SamePosition(*a.current, *b.current)) << fen << " -> " << text;
        EXPECT_EQ(std::string(fen).rfind(text, 0), 0u) << text;  // the text up to the clocks
    }
}

TEST(Fen, PrintBoardDrawsTheGrid) {
    static const char* EXPECTED =
        "\n\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "8 | r | n | b | q | k | b | n | r |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "7 | p | p | p | p |   | p | p | p |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "6 |   |   |   |   |   |   |   |   |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "5 |   |   |   |   | p |   |   |   |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "4 |   |   |   |   | P |   |   |   |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "3 |   |   |   |   |   |   |   |   |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "2 | P | P | P | P |   | P | P | P |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "1 | R | N | B | Q | K | B | N | R |\n"
        "  +---+---+---+---+---+---+---+---+\n"
        "\n"
        "    A   B   C   D   E   F   G   H\n"
        "\n";
    // Both lists end in the same position, the second with a repeat on its record, and the drawing
    // must not depend on that.
    for (const char* moves : {"e2e4 e7e5", "e2e4 e7e5 g1f3 g8f6 f3g1 f6g8"}) {
        Game g(START_FEN, moves);
        Position before = g.Now();
        testing::internal::CaptureStdout();
        PrintBoard(g.Now());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), EXPECTED);
        EXPECT_EQ(std::memcmp(&before, g.st.current, sizeof before), 0);
    }
    Game black(START_FEN, "e2e4 e7e5 g1f3");
    testing::internal::CaptureStdout();
    PrintBoard(black.Now());
    std::string out = testing::internal::GetCapturedStdout();
    // Index 42 is the letter on a8: 2 newlines, a border line of 36 characters and the 4
    // characters of "8 | ". Each file adds 4, and each rank down adds 72, two lines of 36. For f3
    // that is file 5 and 5 ranks down. Black is to move here, yet White's side is still drawn at
    // the bottom.
    EXPECT_EQ(out[42 + 4 * 5 + 72 * 5], 'N');  // f3
    EXPECT_EQ(out[42 + 4 * 6 + 72 * 7], ' ');  // g1
}
