#include <gtest/gtest.h>

#include "board/keys.h"
#include "board_helpers.h"

static std::string Fen(const Position& p) {
    char buf[100];
    WriteFen(p, buf);
    return buf;
}

TEST(MakeMove, DoubleStepSetsTheFileAndKeepsTheKey) {
    Game g;
    Position* q = MakeMove(g.st.current, TextToMove(g.Now(), "e2e4"));
    // The result is the next record, and st.current has not moved.
    EXPECT_EQ(q, g.st.current + 1);
    EXPECT_EQ(q->rule50, 0);
    EXPECT_EQ(q->epFile, 4);
    EXPECT_EQ(q->repeats, 0);
    EXPECT_EQ(q->key, FullKey(*q));
    // The file enters the key although no Black pawn can take.
    Position noFile = *q;
    noFile.epFile = NO_EP_FILE;
    EXPECT_EQ(q->key ^ FullKey(noFile), keyEnPassant[4]);
}

TEST(MakeMove, EveryKindPlacesThePieces) {
    struct Case {
        const char* fen;
        const char* move;
        const char* after;
    };
    static const Case CASES[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", "r3k2R/8/8/8/8/8/8/R3K3 b Qq - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "4k2r/8/8/8/8/8/8/r3K2R w Kk - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", "r3k2r/8/8/8/8/8/R7/4K2R b Kkq - "},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", "r3k2r/8/8/8/8/8/4K3/R6R b kq - "},
        {"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1", "g7h8n", "r3k2N/8/8/8/8/8/8/R3K2R b KQq - "},
        {"r3k2r/8/8/8/8/8/6p1/R3K2R b KQkq - 0 1", "g2h1q", "r3k2r/8/8/8/8/8/8/R3K2q w Qkq - "},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - "},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", "4k3/8/8/8/8/4p3/8/4K3 w - - "},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", "1R2k3/8/8/8/8/8/8/4K3 b - - "},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", "4k3/8/8/8/8/8/3K4/8 b - - "},
    };
    for (const Case& c : CASES) {
        Game g(c.fen);
        const Move m = TextToMove(g.Now(), c.move);
        const KeysOf predicted = KeysAfter(g.Now(), m);
        g.Play(c.move);
        EXPECT_EQ(Fen(g.Now()), c.after) << c.fen << " " << c.move;
        EXPECT_EQ(g.Now().key, FullKey(g.Now())) << c.fen << " " << c.move;
        EXPECT_EQ(predicted.key, g.Now().key) << c.fen << " " << c.move;
        EXPECT_EQ(g.Now().pawnKey, PawnKey(g.Now())) << c.fen << " " << c.move;
        EXPECT_EQ(predicted.pawnKey, g.Now().pawnKey) << c.fen << " " << c.move;
    }
}

TEST(MakeMove, FiftyMoveCounter) {
    Game g("4k3/n7/8/8/8/8/4P3/R3K3 w Q - 17 1");
    const char* moves[] = {"a1a5", "e8d8", "e2e3", "d8c8", "a5a7", "c8b8"};
    // The count goes on from the 17 of the text. The pawn move e2e3 and the capture on a7 set it
    // to 0, and the quiet moves add one each.
    const int clocks[] = {18, 19, 0, 1, 0, 1};
    for (int i = 0; i < 6; i++) {
        g.Play(moves[i]);
        EXPECT_EQ(g.Now().rule50, clocks[i]) << moves[i];
    }
}

TEST(MakeMove, RepetitionsCountEarlierOccurrences) {
    Game g;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Each round of four plies restores the first position, so repeats equals the number of
    // finished rounds.
    for (int round = 1; round <= 3; round++) {
        for (const char* m : cycle) g.Play(m);
        EXPECT_TRUE(SamePlanes(g.Now(), g.st.positionStack[0]));
        EXPECT_EQ(g.Now().repeats, round);
        EXPECT_EQ(g.Now().key, g.st.positionStack[0].key);
    }
    // The position after g1f3 has been seen once before as well.
    EXPECT_EQ(g.st.current[-3].repeats, 2);
}

TEST(MakeMove, RepetitionIgnoresCastlingRights) {
    Game g("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    for (const char* m : {"e1f1", "e8f8", "f1e1", "f8e8"}) g.Play(m);
    EXPECT_EQ(g.Now().repeats, 1);
    EXPECT_EQ(g.Now().castle, 0);
    // The men stand as before but the rights are lost, so the keys differ while repeats is 1.
    // Repetition therefore cannot be found by comparing keys alone.
    EXPECT_NE(g.Now().key, g.st.positionStack[0].key);
}

TEST(MakeMove, RepetitionScanStopsAtTheFirstRecord) {
    // The clock of the text is far above the history: the scan must stop at the
    // first record (the address sanitizer sees any read below it).
    static PositionStack st;
    st.current = NewGame(st);
    ASSERT_EQ(ParseFen(st, "4k3/8/8/8/8/8/8/4K2R w K - 90 50", "h1h2 e8d8 h2h1 d8e8"), 1);
    EXPECT_EQ(st.current, st.positionStack + 4);
    // The clock is 90 + 4 = 94 but only 4 plies of history exist, so the scan has to be bounded by
    // historyPlies as well.
    EXPECT_EQ(st.current->rule50, 94);
    EXPECT_EQ(st.current->historyPlies, 4u);
    EXPECT_EQ(st.current->repeats, 1);
    // Going back to the first record leaves the old line's records above it. The two moves
    // overwrite records 1 and 2, and what remains beyond them must not count.
    st.current = st.positionStack;
    for (const char* m : {"h1g1", "e8f8"}) {
        MakeMove(st.current, TextToMove(*st.current, m));
        st.current++;
    }
    EXPECT_EQ(st.current->repeats, 0);
}

// A word that is no move: debug builds stop at MakeMove's assert; a release
// build writes an unchanged copy, the same side still to move.
TEST(MakeMove, UnknownKindCopiesThePosition) {
    // A promotion word without a piece (e7e8) or to a king leaves no board without its pawn.
    const char* const promoFen = "2k5/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // After e2e4 Black is to move and an en passant file is set, so a copy that lost either would
    // be noticed.
    struct {
        const char* fen;
        const char* moves;
        Move m;
    } cases[] = {
        {START_FEN, "e2e4", 0},
        {START_FEN, "e2e4", MoveWord(KING + 1, E2, E3, 0)},
        {promoFen, nullptr, MoveWord(KIND_PROMOTION, E7, E8, 0)},
        {promoFen, nullptr, MoveWord(KIND_PROMOTION, E7, E8, 1)},
        {promoFen, nullptr, MoveWord(KIND_PROMOTION, E7, E8, 6)},
        {promoFen, nullptr, MoveWord(KIND_PROMOTION, E7, E8, 7)},
    };
    for (auto& c : cases) {
        Game g(c.fen, c.moves);
        // A debug build runs the statement in a child process and looks for the assert's text.
        // With NDEBUG it simply runs in place, and the call below writes the same record again.
        EXPECT_DEBUG_DEATH(MakeMove(g.st.current, c.m), "MoveIsPseudoLegal") << c.fen << " " << c.m;
#ifdef NDEBUG
        const Position* q = MakeMove(g.st.current, c.m);
        EXPECT_TRUE(SamePosition(*q, g.Now())) << c.fen << " " << c.m;
        EXPECT_EQ(q->repeats, 0);
        EXPECT_EQ(q->blackToMove, g.Now().blackToMove);
#endif
    }
}

TEST(MakeMove, NullMoveTurnsTheBoard) {
    Game g;
    g.Play("e2e4");
    Position* q = MakeNullMove(g.st.current);
    EXPECT_EQ(q->blackToMove, 0u);
    // The file set by e2e4 must be cleared, because the right to take en passant lasts for one
    // move only.
    EXPECT_EQ(q->epFile, NO_EP_FILE);
    EXPECT_EQ(q->rule50, 0);
    EXPECT_EQ(q->repeats, 0);
    // White's men from White's side: the first rank FF, the second EF without e2, and bit 28 for
    // the pawn on e4.
    EXPECT_EQ(q->stm, 0x000000001000EFFFULL);
    EXPECT_EQ(q->key, FullKey(*q));
}

// The null move's key, known before it is made (for loading its table entry):
// with an en-passant file to clear and rights on one side only, either side
// to move.
TEST(MakeMove, NullKeyAfterIsTheSuccessorsKey) {
    for (const char* fen : {
             START_FEN,
             "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3",
             "r3k2r/8/8/8/8/8/8/4K2R w Kq - 0 1",
             "4k2r/8/8/2Pp4/8/8/8/R3K3 w Qk d6 0 1",
         }) {
        Game g(fen);
        const uint64_t key = NullKeyAfter(g.Now());
        EXPECT_EQ(key, FullKey(*MakeNullMove(g.st.current))) << fen;
    }
}

TEST(Legality, KingAttackersAfterAMove) {
    struct Case {
        const char* fen;
        const char* move;
        uint64_t attackers;  // in the mover's stored orientation
    };
    static const Case CASES[] = {
        // En passant uncovers the rook along the fifth rank.
        {"8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "e5d6", Bit(H5)},
        {"8/8/8/K2pP3/8/8/8/4k3 w - d6 0 1", "e5d6", 0},
        // The king cannot step back along the checking line.
        {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "e2e1", Bit(E8)},
        {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "e2d2", 0},
        // Taking a defended piece with the king, and a pinned knight.
        {"7k/8/8/8/8/4q3/3r4/4K3 w - - 0 1", "e1d2", Bit(E3)},
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", Bit(E8)},
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e1d1", 0},
        // A captured checker no longer attacks.
        {"7k/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", 0},
        // Black pieces, stored mirrored: the rook on h8 stands on H1.
        {"4k2R/8/8/8/8/8/8/K7 b - - 0 1", "e8e7", 0},
        {"4k2R/8/8/8/8/8/8/K7 b - - 0 1", "e8f8", Bit(H1)},
    };
    for (const Case& c : CASES) {
        Game g(c.fen);
        Move m = TextToMove(g.Now(), c.move);
        // A nonzero result names the pieces that would attack the mover's king, so the move is
        // illegal exactly when it is not 0. For e5d6 both pawns leave the fifth rank, which opens
        // the line from h5 to a5.
        EXPECT_EQ(KingAttackersAfter(g.Now(), m), c.attackers) << c.fen << " " << c.move;
        EXPECT_EQ(MoveIsIllegal(g.Now(), m), c.attackers != 0) << c.fen << " " << c.move;
    }
}

TEST(Legality, CheckersAndLegalLists) {
    Game mate("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(Checkers(mate.Now()), Bit(H4));
    EXPECT_TRUE(LegalTexts(mate.Now()).empty());
    Game stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    // No legal move and no checker is stalemate; the mate above differs only in having a checker.
    EXPECT_EQ(Checkers(stalemate.Now()), 0u);
    EXPECT_TRUE(LegalTexts(stalemate.Now()).empty());
    Game start;
    EXPECT_EQ(LegalTexts(start.Now()).size(), 20u);
}

TEST(Legality, MakeUserMoveAcceptsOnlyGeneratedLegalWords) {
    // White's king is in check from h1, which rules out castling and a1a2, while e1e2 steps off
    // the rank.
    Game g("4k3/P7/8/8/8/8/8/R3K2r w Q - 0 1");
    Position before = g.Now();
    EXPECT_EQ(MakeUserMove(g.st, TextToMove(g.Now(), "a7a8")), 0);     // no promotion letter
    EXPECT_EQ(MakeUserMove(g.st, TextToMove(g.Now(), "e1c1")), 0);     // castling out of check
    EXPECT_EQ(MakeUserMove(g.st, TextToMove(g.Now(), "a1a2")), 0);     // leaves the king in check
    EXPECT_EQ(MakeUserMove(g.st, MoveWord(KIND_PAWN, E3, E4, 0)), 0);  // nothing on e3
    EXPECT_EQ(g.st.current, g.st.positionStack);
    EXPECT_TRUE(SamePosition(g.Now(), before));
    EXPECT_EQ(MakeUserMove(g.st, TextToMove(g.Now(), "e1e2")), 1);
    EXPECT_EQ(g.st.current, g.st.positionStack + 1);
}

TEST(Legality, MakeUserMoveKeepsRoomForTheSearch) {
    static PositionStack st;
    st.current = NewGame(st);
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // Nothing but a refusal ends the loop. Knight moves never return to the first record, so every
    // accepted move takes up one more.
    int played = 0;
    while (MakeUserMove(st, TextToMove(*st.current, cycle[played % 4]))) played++;
    // This is the same limit that ParseFen keeps for move lists, leaving SEARCH_RESERVE records
    // above the game.
    EXPECT_EQ(played, STACK_SIZE - SEARCH_RESERVE - 1);
    EXPECT_EQ(st.current - st.positionStack, STACK_SIZE - SEARCH_RESERVE - 1);
}
