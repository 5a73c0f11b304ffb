// The evaluation against its plain two-pass form on random games: the score
// (with and without the caches, and through small tables that keep replacing
// records) and every breakdown slot of both sides must agree everywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "eval/pawntable.h"
#include "eval_reference.h"

namespace {

uint64_t rng = 0x9E3779B97F4A7C15ULL;
uint64_t Next() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
}

// Openings, middle games, positions with promotions and en passant close,
// few men, no pawns, many queens, a side without pieces.
const char* const STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/8/3N4/6P1/5PK1/8 b - - 0 40",
    "4k3/8/8/8/3R4/8/8/4K3 w - - 0 1",
    "r3k3/8/8/2b5/8/5N2/8/1Q2K2R b Kq - 0 1",
    "QQQQ4/8/8/4k3/8/8/8/4K3 b - - 0 1",
    "6k1/pppppppp/8/8/8/8/PPPPPPPP/6K1 w - - 0 1",
    "r1b1k2r/1P4P1/8/3pP3/8/8/1p4p1/R1B1K2R w KQkq d6 0 1",
};

struct Tables {
    EvalCache warm{}, tiny{}, none{};
};

// Every way of reaching the score of p must give the reference's score, and
// the breakdown must match it slot by slot.
void CheckPosition(const Position& p, Tables& t, const std::string& where) {
    int16_t slots[2][EVAL_SLOTS];
    const int16_t expected = ReferenceEvaluate(p, slots);
    ASSERT_EQ(Evaluate(p, t.none), expected) << where;
    // The tiny pawn table without score records: every call computes,
    // reading pawn records that keep being replaced.
    EvalCache tiny = t.tiny;
    tiny.scores = nullptr;
    ASSERT_EQ(Evaluate(p, tiny), expected) << where;
    ASSERT_EQ(Evaluate(p, t.warm), expected) << where;
    ASSERT_EQ(Evaluate(p, t.warm), expected) << where;  // from the caches
    ASSERT_EQ(EvaluateWithBreakdown(p, tiny), expected) << where;
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < EVAL_SLOTS; i++)
            ASSERT_EQ(evalBreakdown.slot[side][i], slots[side][i])
                << where << " side " << side << " slot " << i;
}

class EvalEquivalenceTest : public testing::Test {
   protected:
    void SetUp() override {
        AllocatePawnTable(t.warm, 1 << 12, 1, false, 0);
        AllocatePawnTable(t.tiny, 1 << 4, 1, false, 0);
    }
    void TearDown() override {
        FreePawnTable(t.warm);
        FreePawnTable(t.tiny);
    }
    Tables t;
    PositionStack stack{};
};

// Random games from each start, both sides to move, until the game ends.
TEST_F(EvalEquivalenceTest, RandomGamesAgreeWithTheReference) {
    int positions = 0;
    for (const char* fen : STARTS) {
        for (int game = 0; game < 24; game++) {
            stack.current = stack.positionStack;
            ASSERT_EQ(ParseFen(stack, fen, nullptr), 1) << fen;
            Position* p = stack.current;
            for (int ply = 0; ply < 120; ply++) {
                CheckPosition(
                    *p, t,
                    std::string(fen) + " game " + std::to_string(game) + " ply " + std::to_string(ply));
                positions++;
                MoveEntry moves[MAX_MOVES];
                const int n = int(GenerateLegal(*p, moves) - moves);
                if (n == 0 || p - stack.positionStack >= LAST_GAME_RECORD) break;
                p = MakeMove(p, moves[Next() % uint64_t(n)].move);
            }
        }
    }
    EXPECT_GT(positions, 10000);
}

// A hand-made board without one of the kings still evaluates as the
// reference does (the missing king reads as standing on h8).
TEST_F(EvalEquivalenceTest, MissingKingAgreesWithTheReference) {
    for (const char* fen : STARTS) {
        stack.current = stack.positionStack;
        ASSERT_EQ(ParseFen(stack, fen, nullptr), 1) << fen;
        for (int side = 0; side < 2; side++) {
            Position p = *stack.current;
            const uint64_t king = p.typeBit1 & p.typeBit2 & (side ? ~p.stm : p.stm);
            p.typeBit1 &= ~king;
            p.typeBit2 &= ~king;
            p.stm &= ~king;
            CheckPosition(p, t, std::string(fen) + " without king " + std::to_string(side));
        }
    }
}

}  // namespace
