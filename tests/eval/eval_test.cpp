// The evaluation terms on small positions, with every expected value worked
// out by hand from the tables.
#include "board/keys.h"
#include "eval_fixture.h"

namespace {

const char* const MIDDLEGAMES[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N5/PPP2PPP/R1BQ1RK1 b - - 0 12",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 b - - 3 10",
};
const char* const ENDGAMES[] = {
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",     "8/5pk1/6p1/8/3N4/6P1/5PK1/8 b - - 0 40",
    "8/P5k1/8/8/8/2b5/5K2/8 w - - 0 60",         "4k3/8/8/8/8/8/8/R3K3 b Q - 0 1",
    "QQQQ4/8/8/4k3/8/8/8/4K3 b - - 0 1",
};

TEST_F(EvalTest, StartPositionScoresTheMoveBonus) {
    EXPECT_EQ(Eval("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 10);
}

// pc = 0: each king scores (14 * KB) >> 4, rounded toward minus infinity.
TEST_F(EvalTest, BareKingsScoreTheirEndgameTable) {
    struct Case {
        const char* fen;
        int expected;
    } cases[] = {
        // White Ke1 (0) against Black Kd5, d4 in Black's view (15 -> 210 >> 4 = 13).
        {"8/8/8/3k4/8/8/8/4K3 w - - 0 1", 10 + 0 - 13},
        {"8/8/8/3k4/8/8/8/4K3 b - - 0 1", 13 + 10 - 0},
        // White Kb1 (-5 -> -70 >> 4 = -5, not -4) against Black Kh8 (0).
        {"7k/8/8/8/8/8/8/1K6 w - - 0 1", -5 + 10 - 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.fen), c.expected) << c.fen;
}

// White: Kg1, pawns a2 a3 a4 c2 d2 (an isolated tripled file and a pair);
// Black: Kg8, pawn h7. Every pawn is passed.
//   White pawn structure: material 500, table 5+5+0+5-20 = -5, passed
//   5+10+20+5+5 = 45, isolated -30, doubled -30-20 = -50, dispersion -8,
//   distortion -|3*2*2 - 5| = -7: 445, with count 3 (the rear a-pawns do not
//   count). Pawn ending 200 (count 3); tropism to g8: 6*2 + 6*3 + 6*5 + 6*2 +
//   6*2 = 84; king g1 (14 * -5) >> 4 = -5. Total 724.
//   Black (h2 in its view): 100 + 5 + passed 5 - isolated 10 - dispersion 2 -
//   distortion 2 = 96; shield on the close square h2 +8; king support 15;
//   tropism 6*2 = 12; king -5. Total 126.
TEST_F(EvalTest, PawnEndingByHand) {
    const char* fen = "6k1/7p/8/8/P7/P7/P1PP4/6K1 w - - 0 1";
    EXPECT_EQ(Eval(fen), 724 + 10 - 126);

    Position& p = Set(fen);
    const PawnEntry* e = ProbePawn(table, PawnRecordKey(p), Pawns(p) & p.stm, Pawns(p) & ~p.stm);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score[0], 445);
    EXPECT_EQ(e->score[1], 96);
    // Both sides' passed pawns, the h7 pawn among them.
    EXPECT_EQ(e->passed, Bit(A2) | Bit(A3) | Bit(A4) | Bit(C2) | Bit(D2) | Bit(H7));
    EXPECT_EQ(e->count[0], 3);
    EXPECT_EQ(e->count[1], 1);
    // Light a2, a4, c2 and dark a3, d2: a light bishop pays 3 * (2 - 3).
    EXPECT_EQ(e->weakness[0], -3);

    const int16_t* w = Slots(fen, 0);
    EXPECT_EQ(w[S_ISOLATED], -30);
    EXPECT_EQ(w[S_DOUBLED], -50);
    EXPECT_EQ(w[S_PAWN_ENDING], 200);
    EXPECT_EQ(w[S_KING_TROPISM], 84);
}

// One record serves both sides to move, kept in White's view; a side without
// pawns has all-zero results in it.
TEST_F(EvalTest, PawnRecordServesBothSidesToMove) {
    const uint64_t key = PawnRecordKey(Set("4k3/8/8/8/3R4/8/4P3/4K3 b - - 0 1"));
    Evaluate(*stack.current, table);
    // The same pawns with White to move, as its record is looked up.
    ASSERT_EQ(PawnRecordKey(Set("4k3/8/8/8/3R4/8/4P3/4K3 w - - 0 1")), key);
    const PawnEntry* e = ProbePawn(table, key, Bit(E2), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->passed, Bit(E2));
    // Material, table, passed, isolated, dispersion (e1 and e2 both edges), distortion.
    EXPECT_EQ(e->score[0], 100 - 20 + 5 - 10 - 4 - 2);
    EXPECT_EQ(e->count[0], 1);
    EXPECT_EQ(e->weakness[0], -3);  // e2 is light
    EXPECT_EQ(e->score[1], 0);
    EXPECT_EQ(e->count[1], 0);
    EXPECT_EQ(e->weakness[1], 0);
}

// With no pawn on the board a rook is 500 + 15 + its table value: d4 gives
// 525, and nothing else (no mobility, no file bonus) is added.
TEST_F(EvalTest, RookWithoutPawnsOnTheBoard) {
    EXPECT_EQ(Eval("4k3/8/8/8/3R4/8/8/4K3 w - - 0 1"), 525 + 10 - 0);
    EXPECT_EQ(Eval("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), 515 + 10 - 0);
}

TEST_F(EvalTest, TrappedMinorPieces) {
    struct Case {
        const char* fen;
        int side, slot, expected;
    } cases[] = {
        // Knights on c3 and a8, enemy pawn on a7: only a8 is trapped.
        {"N6k/p7/8/8/8/2N5/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"N6k/2p5/8/8/8/8/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"N6k/1p6/8/8/8/8/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, 0},
        {"N6k/P7/8/8/8/8/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, 0},
        {"7k/N7/p7/8/8/8/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"7k/Np6/8/8/8/8/8/7K w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"k6N/7p/8/8/8/8/8/K7 w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"k6N/5p2/8/8/8/8/8/K7 w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"k7/6pN/8/8/8/8/8/K7 w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        {"k7/7N/7p/8/8/8/8/K7 w - - 0 1", 0, S_KNIGHT_TRAPPED, -20},
        // A Black knight on a1 with a White pawn on a2 is a8/a7 in its view.
        {"7k/8/8/8/8/8/P7/n6K w - - 0 1", 1, S_KNIGHT_TRAPPED, -20},
        {"7k/B7/1p6/8/8/8/8/7K w - - 0 1", 0, S_BISHOP_TRAPPED, -100},
        {"k7/7B/6p1/8/8/8/8/K7 w - - 0 1", 0, S_BISHOP_TRAPPED, -100},
        {"7k/B7/p7/8/8/8/8/7K w - - 0 1", 0, S_BISHOP_TRAPPED, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Slots(c.fen, c.side)[c.slot], c.expected) << c.fen;
}

// d5 is an outpost for White (pawn e4 covers it, no Black pawn on c or e can
// ever hit it) as long as Black has more than four pawns.
TEST_F(EvalTest, Outposts) {
    struct Case {
        const char* fen;
        int slot, expected;
    } cases[] = {
        {"6k1/pp3ppp/8/3N4/4P3/8/8/6K1 w - - 0 1", S_KNIGHT_OUTPOST, 30},
        {"6k1/pp3ppp/8/3B4/4P3/8/8/6K1 w - - 0 1", S_BISHOP_OUTPOST, 15},
        {"6k1/pp3ppp/8/3R4/4P3/8/8/6K1 w - - 0 1", S_ROOK_OUTPOST, 15},
        {"6k1/1p3ppp/8/3N4/4P3/8/8/6K1 w - - 0 1", S_KNIGHT_OUTPOST, 0},   // four Black pawns
        {"6k1/ppp2ppp/8/3N4/4P3/8/8/6K1 w - - 0 1", S_KNIGHT_OUTPOST, 0},  // c7 can reach c6
        {"6k1/pp3ppp/8/3N4/8/8/8/6K1 w - - 0 1", S_KNIGHT_OUTPOST, 0},     // no own pawn behind it
        {"6k1/pp3ppp/3N4/8/4P3/8/8/6K1 w - - 0 1", S_KNIGHT_OUTPOST, 40},  // d6 from e4
        // A rook on an outpost needs a file without own pawns.
        {"6k1/pp3ppp/8/3R4/4P3/8/PP1PP1PP/6K1 w - - 0 1", S_ROOK_OUTPOST, 15},
        {"6k1/pp3ppp/8/3R4/4P3/8/PPPP1PPP/6K1 w - - 0 1", S_ROOK_OUTPOST, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Slots(c.fen, 0)[c.slot], c.expected) << c.fen;
}

TEST_F(EvalTest, PawnStructureTerms) {
    struct Case {
        const char* fen;
        int slot, expected;
    } cases[] = {
        // Three on a file pay 30 + 20 + 0; the e-file is also isolated.
        {"6k1/7p/8/8/4P3/4P3/4P3/6K1 w - - 0 1", S_DOUBLED, -50},
        {"6k1/7p/8/8/4P3/4P3/4P3/6K1 w - - 0 1", S_ISOLATED, -30},
        {"6k1/7p/8/8/8/3P4/3P4/6K1 w - - 0 1", S_DOUBLED, -20},
        {"6k1/7p/8/8/8/8/2P1P3/6K1 w - - 0 1", S_ISOLATED, -20},
        {"6k1/7p/8/8/8/8/2PP4/6K1 w - - 0 1", S_ISOLATED, 0},
        // Backward d2: e4 hits d3 and no own pawn can cover it.
        {"6k1/8/8/8/4p3/8/3P4/6K1 w - - 0 1", S_BACKWARD, -10},
        {"6k1/8/8/8/4p3/8/2PP4/6K1 w - - 0 1", S_BACKWARD, 0},
        {"6k1/8/3p4/8/4p3/8/3P4/6K1 w - - 0 1", S_BACKWARD, 0},
        // A pawn on rank 7 is passed whatever stands beside it; on rank 6 it is
        // not when an enemy pawn on rank 7 is in its way: 100 against 0.
        {"6k1/3pP3/8/8/8/8/8/6K1 w - - 0 1", S_PASSED, 100},
        {"6k1/3p4/4P3/8/8/8/8/6K1 w - - 0 1", S_PASSED, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Slots(c.fen, 0)[c.slot], c.expected) << c.fen;
}

TEST_F(EvalTest, PieceTerms) {
    struct Case {
        const char* fen;
        int slot, expected;
    } cases[] = {
        // Nd4: 7 targets (c2 is own), b5 and f5 hit by Black pawns: 4*5 - 16.
        {"6k1/8/p3p3/8/3N4/8/2P5/6K1 w - - 0 1", S_KNIGHT_MOBILITY, 4},
        // Ba1 looks through its own knight: c3..h8, 6 safe squares; 3*6 - 21.
        {"k7/8/8/8/8/8/1N6/B6K w - - 0 1", S_BISHOP_MOBILITY, -3},
        {"k7/8/8/8/8/8/1N6/B6K w - - 0 1", S_OPEN_DIAGONALS, 15},
        // The long diagonal: a Black pawn on g7 (rank 7) is ignored, one on f6 not.
        {"k7/6p1/8/8/3B4/8/8/7K w - - 0 1", S_OPEN_DIAGONALS, 15},
        {"k7/8/5p2/8/3B4/8/8/7K w - - 0 1", S_OPEN_DIAGONALS, 0},
        {"k7/8/8/8/3B4/8/5P2/7K w - - 0 1", S_OPEN_DIAGONALS, 0},
        // Bishops on both colours; on one colour only.
        {"k7/8/8/8/8/8/8/2B2B1K w - - 0 1", S_BISHOP_PAIR, 30},
        {"k7/8/8/8/8/B7/8/2B4K w - - 0 1", S_BISHOP_PAIR, 0},
        // A light bishop (f1) with pawns c2 (light), d2 and e3 (dark): 3*(2 - 1).
        {"k7/8/8/8/8/4P3/2PP4/5B1K w - - 0 1", S_COLOR_WEAKNESS, 3},
        {"k7/8/8/8/8/4P3/2PP4/2B4K w - - 0 1", S_COLOR_WEAKNESS, -3},
        // Ra1: a2 is own, b1..g1 through the own king's rank (6 targets);
        // pc 1: 4*(6 - 7).
        {"k7/8/8/8/8/8/P7/R6K w - - 0 1", S_ROOK_MOBILITY, -4},
        // Qa1 with own a2 and b2: b1..g1, pc 1: 2*6 - 28.
        {"k7/8/8/8/8/8/PP6/Q6K w - - 0 1", S_QUEEN_MOBILITY, -16},
        {"6k1/4Q3/8/8/8/8/P7/6K1 w - - 0 1", S_QUEEN_MATERIAL, 990},
        {"8/6Q1/4k3/8/8/8/P7/6K1 w - - 0 1", S_QUEEN_MATERIAL, 975},
        // Rooks: trapped beside their king, open and half-open files, rank 7.
        {"6k1/p7/8/8/8/8/P7/6KR w - - 0 1", S_ROOK_TRAPPED, -30},
        {"6k1/p7/8/8/8/8/P7/R1K5 w - - 0 1", S_ROOK_TRAPPED, -30},
        {"6k1/p7/8/8/8/8/P7/6KR w - - 0 1", S_OPEN_FILE, 10},
        {"6k1/p7/8/8/8/8/8/R5K1 w - - 0 1", S_SEMIOPEN_FILE, 5},
        {"6k1/p7/8/8/8/8/P7/R5K1 w - - 0 1", S_SEMIOPEN_FILE, 0},
        {"6k1/p3R3/8/8/8/8/8/6K1 w - - 0 1", S_SEVENTH_RANK, 20},
        // Tarrasch: a rook in front of its own passed pawn, not one behind it.
        {"4R3/7k/8/4P3/8/8/8/6K1 w - - 0 1", S_TARRASCH, -25},
        {"6k1/8/8/4P3/8/8/8/4R1K1 w - - 0 1", S_TARRASCH, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Slots(c.fen, 0)[c.slot], c.expected) << c.fen;
}

// Six White queens around the Black king on e5 hit 5+5+5+5+3+3 = 26 zone
// squares: weight 104, past the table's end. It is scored as the last entry.
TEST_F(EvalTest, AttackWeightAboveTheTableIsCapped) {
    const char* fen = "8/3Q1Q2/8/1Q2k2Q/8/3Q1Q2/8/7K b - - 0 1";
    const int16_t* w = Slots(fen, 1);
    EXPECT_EQ(w[S_ATTACK_WEIGHT], 104);
    EXPECT_EQ(w[S_ATTACK_COUNT], 6);
    EXPECT_EQ(w[S_KING_SAFETY], 500);
}

TEST_F(EvalTest, KingShieldAndSafetyInTheStartPosition) {
    const int16_t* w = Slots("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0);
    EXPECT_EQ(w[S_KING_SHIELD], 24);  // d2, e2, f2
    EXPECT_EQ(w[S_KING_SAFETY], 24);  // weight 0 plus the same three pawns
    EXPECT_EQ(w[S_ATTACK_WEIGHT], 0);
}

// The second evaluation reads the pawn table: a changed record shows in it.
TEST_F(EvalTest, SecondEvaluationComesFromThePawnTable) {
    for (const char* fen : MIDDLEGAMES) {
        ClearPawnTable(table);
        Position& p = Set(fen);
        const int first = Evaluate(p, table);
        EXPECT_EQ(Evaluate(p, table), first) << fen;
        // The record is in White's view: the side to move's results are those of its colour.
        PawnEntry& e = *PawnSlot(table, PawnRecordKey(p));
        const int colour = p.blackToMove & 1;
        ASSERT_EQ(e.whitePawns, colour ? __builtin_bswap64(Pawns(p) & ~p.stm) : Pawns(p) & p.stm);
        e.score[colour] = int16_t(e.score[colour] + 7);
        // The score records would answer first: without them the pawn record shows.
        EvalCache pawnsOnly = table;
        pawnsOnly.scores = nullptr;
        EXPECT_EQ(Evaluate(p, pawnsOnly), first + 7) << fen;
        // With them, the score already seen.
        EXPECT_EQ(Evaluate(p, table), first) << fen;
    }
}

// A score record answers only for the same men: a board whose key selects
// the record of another gets its own score, and then keeps it.
TEST_F(EvalTest, ScoreRecordsAnswerOnlyForTheSameMen) {
    ASSERT_NE(table.scores, nullptr);
    EvalCache none{};
    for (size_t i = 0; i + 1 < std::size(MIDDLEGAMES); i++) {
        ClearPawnTable(table);
        Position a = Set(MIDDLEGAMES[i]);
        Position b = Set(MIDDLEGAMES[i + 1]);
        b.key = a.key;
        const int scoreA = Evaluate(a, none), scoreB = Evaluate(b, none);
        ASSERT_NE(scoreA, scoreB) << MIDDLEGAMES[i];
        EXPECT_EQ(Evaluate(a, table), scoreA);
        EXPECT_EQ(Evaluate(b, table), scoreB);
        EXPECT_EQ(Evaluate(b, table), scoreB);
        EXPECT_EQ(Evaluate(a, table), scoreA);
    }
}

// A thread whose pawn table could not be allocated computes the pawn terms
// every time and scores the same.
TEST_F(EvalTest, WorksWithoutAPawnTable) {
    EvalCache none{};
    for (const char* fen : MIDDLEGAMES) {
        Position& p = Set(fen);
        EXPECT_EQ(Evaluate(p, none), Evaluate(p, table)) << fen;
        EXPECT_EQ(EvaluateWithBreakdown(p, none), Evaluate(p, table)) << fen;
    }
}

TEST_F(EvalTest, LeavesThePositionUnchanged) {
    for (const char* fen : MIDDLEGAMES) {
        Position& p = Set(fen);
        const Position before = p;
        Evaluate(p, table);
        EvaluateWithBreakdown(p, table);
        EXPECT_EQ(memcmp(&before, &p, sizeof p), 0) << fen;
    }
}

TEST_F(EvalTest, ColourMirrorEvaluatesTheSame) {
    for (const char* const* list : {MIDDLEGAMES, ENDGAMES}) {
        const size_t n = list == MIDDLEGAMES ? std::size(MIDDLEGAMES) : std::size(ENDGAMES);
        for (size_t i = 0; i < n; i++) {
            const std::string fen = list[i];
            EXPECT_EQ(Eval(fen), Eval(MirrorFen(fen))) << fen << " / " << MirrorFen(fen);
        }
    }
}

TEST_F(EvalTest, BreakdownGivesTheSameScore) {
    for (const char* const* list : {MIDDLEGAMES, ENDGAMES}) {
        const size_t n = list == MIDDLEGAMES ? std::size(MIDDLEGAMES) : std::size(ENDGAMES);
        for (size_t i = 0; i < n; i++) {
            Position& p = Set(list[i]);
            const int cold = Evaluate(p, table);
            EXPECT_EQ(EvaluateWithBreakdown(p, table), cold) << list[i];
            EXPECT_EQ(Evaluate(p, table), cold) << list[i];
            EXPECT_EQ(evalBreakdown.slot[0][S_BISHOP_UNUSED], 0);
            EXPECT_EQ(evalBreakdown.slot[0][S_QUEEN_UNUSED], 0);
            EXPECT_EQ(evalBreakdown.slot[1][S_BISHOP_UNUSED], 0);
            EXPECT_EQ(evalBreakdown.slot[1][S_QUEEN_UNUSED], 0);
        }
    }
}

}  // namespace
