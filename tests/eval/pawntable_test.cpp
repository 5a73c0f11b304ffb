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
    PawnTable table{};
};

TEST_F(PawnTableTest, StoreProbeAndVerification) {
    Position p = StartRecord();
    uint64_t key = PawnKey(p);
    int16_t score = 0;
    uint64_t passed = 0;
    uint8_t count = 0;
    EXPECT_EQ(ProbePawn(table, key, Pawns(p), &score, &passed, &count), 0);
    StorePawn(table, key, Pawns(p), -17, 0x100, 8);
    ASSERT_EQ(ProbePawn(table, key, Pawns(p), &score, &passed, &count), 1);
    EXPECT_EQ(score, -17);
    EXPECT_EQ(passed, 0x100u);
    EXPECT_EQ(count, 8);

    // Same key, other pawns: a collision must not be believed.
    Position other = p;
    other.typeBit0 ^= Bit(12) | Bit(20);
    EXPECT_EQ(ProbePawn(table, key, Pawns(other), &score, &passed, &count), 0);
    // Same index, other key.
    EXPECT_EQ(ProbePawn(table, key + 1024, Pawns(p), &score, &passed, &count), 0);

    ClearPawnTable(table);
    EXPECT_EQ(ProbePawn(table, key, Pawns(p), &score, &passed, &count), 0);
    FreePawnTable(table);
    EXPECT_EQ(table.count, 0u);
    StorePawn(table, key, Pawns(p), 1, 0, 0);
    EXPECT_EQ(ProbePawn(table, key, Pawns(p), &score, &passed, &count), 0);
}

TEST_F(PawnTableTest, AnnouncesAndFallsBack) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, HashEntries(24), 24, true, 3), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Allocated 24 MB for the HashPawn Table for Thread 3\n");
    EXPECT_EQ(table.count, 1ULL << 20);

    tableAllocLimit = 8ULL << 20;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 20, 24, false, 2), 0);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "HashPawn Table Memory Allocation Failed!\nAllocated 8 MB for the HashPawn Table for Thread 2\n");
    EXPECT_EQ(table.count, 1ULL << 18);
    ClearPawnTable(table);
}

// A table that would not leave the memory asked to be kept free counts as
// refused, down to no table at all; a spare that fits changes nothing.
TEST_F(PawnTableTest, AllocationLeavesTheSpareFree) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 15, 1, false, 0, 1ULL << 62), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(table.entries, nullptr);
    EXPECT_EQ(AllocatePawnTable(table, 1ULL << 15, 1, false, 0, 64ULL << 20), 1);
    EXPECT_EQ(table.count, 1ULL << 15);
}

}  // namespace
