// The pawn table and the pawn key.
#include "eval/pawntable.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/keys.h"
#include "config/config.h"
#include "platform/platform.h"

namespace {

// The start position record, White to move, read from its FEN text.
Position StartRecord() {
    static PositionStack st;
    st.current = st.positionStack;
    EXPECT_EQ(ParseFen(st, START_FEN, nullptr), 1);
    return *st.current;
}

// The same record with the pawns alone, no castling and no en passant.
Position PawnsOnly(const Position& p) {
    Position q = p;
    q.stm &= Pawns(p);
    q.typeBit0 = Pawns(p);
    q.typeBit1 = q.typeBit2 = 0;
    q.castle = 0;
    q.epFile = NO_EP_FILE;
    return q;
}

TEST(PawnKey, IsTheFullKeyOfThePawnsWithTheSideColour) {
    Position p = StartRecord();
    // Move the e-pawn to e4 and a black pawn to c5, then look from Black's side too.
    p.typeBit0 = (p.typeBit0 & ~Bit(12)) | Bit(28);
    p.stm = (p.stm & ~Bit(12)) | Bit(28);
    p.typeBit0 = (p.typeBit0 & ~Bit(50)) | Bit(34);
    for (int side = 0; side < 2; side++) {
        Position q = PawnsOnly(p);
        EXPECT_EQ(PawnKey(p), FullKey(q) ^ keyCastle[0]) << side;
        EXPECT_EQ(PawnKey(p), PawnKey(q)) << side;  // other pieces do not count
        FlipBoard(p);
    }
    Position flipped = p;
    FlipBoard(flipped);
    EXPECT_EQ(PawnKey(p) ^ PawnKey(flipped), keySide[0] ^ keySide[1]);
}

class PawnTableTest : public testing::Test {
   protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        AllocatePawnTable(table, 1024, 4, false, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    void TearDown() override {
        FreePawnTable(table);
        tableAllocLimit = UINT64_MAX;
    }
    EvalCache table{};
};

// The key chooses the record, the two pawn sets verify it.
TEST_F(PawnTableTest, StoreProbeAndVerification) {
    Position p = StartRecord();
    const uint64_t key = PawnKey(p), own = Pawns(p) & p.stm, enemy = Pawns(p) & ~p.stm;
    EXPECT_EQ(ProbePawn(table, key, own, enemy), nullptr);
    StorePawn(table, key, PawnEntry{own, enemy, 0x100, {-17, 5}, {8, 7}, {3, -3}});
    const PawnEntry* e = ProbePawn(table, key, own, enemy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->passed, 0x100u);
    EXPECT_EQ(e->score[0], -17);
    EXPECT_EQ(e->score[1], 5);
    EXPECT_EQ(e->count[0], 8);
    EXPECT_EQ(e->count[1], 7);
    EXPECT_EQ(e->weakness[1], -3);

    // Same record, other pawns or the sides exchanged: a collision must not be believed.
    EXPECT_EQ(ProbePawn(table, key, own ^ (Bit(12) | Bit(20)), enemy), nullptr);
    EXPECT_EQ(ProbePawn(table, key, enemy, own), nullptr);
    // Another record.
    EXPECT_EQ(ProbePawn(table, key + 1, own, enemy), nullptr);

    ClearPawnTable(table);
    EXPECT_EQ(ProbePawn(table, key, own, enemy), nullptr);
    FreePawnTable(table);
    EXPECT_EQ(table.pawnCount, 0u);
    StorePawn(table, key, PawnEntry{own, enemy, 0, {1, 1}, {0, 0}, {0, 0}});
    EXPECT_EQ(ProbePawn(table, key, own, enemy), nullptr);
}

TEST_F(PawnTableTest, AnnouncesAndFallsBack) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, HashEntries(24), 24, true, 3), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Allocated 24 MB for the HashPawn Table for Thread 3\n");
    EXPECT_EQ(table.pawnCount, 1ULL << 20);

    tableAllocLimit = 8ULL << 20;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 20, 24, false, 2), 0);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "HashPawn Table Memory Allocation Failed!\nAllocated 8 MB for the HashPawn Table for Thread 2\n");
    EXPECT_EQ(table.pawnCount, 1ULL << 18);
    ClearPawnTable(table);
}

// A table that would not leave the memory asked to be kept free counts as
// refused, down to no table at all; a spare that fits changes nothing.
TEST_F(PawnTableTest, AllocationLeavesTheSpareFree) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 15, 1, false, 0, 1ULL << 62), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(table.pawns, nullptr);
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 15, 1, false, 0, 64ULL << 20), 1);
    EXPECT_EQ(table.pawnCount, 1ULL << 15);
}

}  // namespace
