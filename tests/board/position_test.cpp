/*
 * Checks the position record: its setup, the piece sets derived from its bitboards, the flip
 * between the two sides, the soundness test and the node counter. The record is kept from the side
 * to move, so its own men start on the low ranks even when that side is Black, and making a move
 * hands over a board already turned round. Keys updated on the way must equal keys computed afresh
 * from the board.
 */
#include <gtest/gtest.h>

#include "board/keys.h"
#include "board_helpers.h"

TEST(Position, NewGameWritesTheStartRecordAndClearsTheStack) {
    static PositionStack st;
    // The static stack begins as zeros, so a slot beyond the first and searchAge are made nonzero
    // here. Otherwise the checks for 0 below would pass even if nothing were cleared.
    st.positionStack[5].stm = 123;
    searchAge = 9;
    Position* p = NewGame(st);
    EXPECT_EQ(p, st.positionStack);
    EXPECT_EQ(searchAge, 0);
    EXPECT_EQ(st.positionStack[5].stm, 0u);
    // The start position square by square: White's men (the side to move) on
    // ranks 1 and 2, Black's on ranks 7 and 8, nothing else.
    const int backRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
    for (int sq = A1; sq <= H8; sq++) {
        const int rank = sq / 8, file = sq % 8;
        const int piece = rank == 1 || rank == 6 ? PAWN : rank == 0 || rank == 7 ? backRank[file] : EMPTY;
        EXPECT_EQ(PieceAt(*p, sq), piece) << sq;
        EXPECT_EQ((p->stm >> sq) & 1, rank <= 1 ? 1u : 0u) << sq;
    }
    EXPECT_EQ(p->castle, CASTLE_ALL);
    EXPECT_EQ(p->epFile, NO_EP_FILE);
    EXPECT_EQ(p->rule50, 0);
    EXPECT_EQ(p->repeats, 0);
    EXPECT_EQ(p->blackToMove, 0u);
    EXPECT_EQ(p->key, FullKey(*p));
}

TEST(Position, DerivedSetsAndPieceCodes) {
    Game g;
    const Position& p = g.Now();
    // The sets hold both colours. One byte is one rank, with a1 at bit 0.
    EXPECT_EQ(Pawns(p), 0x00FF00000000FF00ULL);
    EXPECT_EQ(Knights(p), 0x4200000000000042ULL);
    EXPECT_EQ(Bishops(p), 0x2400000000000024ULL);
    EXPECT_EQ(Rooks(p), 0x8100000000000081ULL);
    EXPECT_EQ(Queens(p), 0x0800000000000008ULL);
    EXPECT_EQ(Kings(p), 0x1000000000000010ULL);
    EXPECT_EQ(RookLiners(p), Rooks(p) | Queens(p));
    EXPECT_EQ(BishopLiners(p), Bishops(p) | Queens(p));
    EXPECT_EQ(PieceAt(p, E4), EMPTY);
    EXPECT_EQ(PieceAt(p, B8), KNIGHT);  // Black's knight
    EXPECT_FALSE(p.stm & Bit(B8));
    EXPECT_EQ(PieceAt(p, E1), KING);
}

TEST(Position, FlipTwiceRestoresTheRecord) {
    // The castling rights differ between the sides, so swapping them changes the field; equal
    // rights would hide a missing swap.
    Game g("r3k2r/8/8/8/4P3/8/8/R3K3 b Qk e3 7 30");
    Position p = g.Now(), q = p;
    FlipBoard(q);
    EXPECT_EQ(q.blackToMove, p.blackToMove ^ 1);
    EXPECT_EQ(q.castle, uint8_t((p.castle >> 4) | (p.castle << 4)));
    // Reversing the bytes mirrors the ranks and keeps the files: e8, bit 60, becomes e1, bit 4.
    EXPECT_EQ(q.stm, __builtin_bswap64(Opponent(p)));
    FlipBoard(q);
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
}

TEST(Position, SuccessorOfE4IsStoredFromBlacksSide) {
    Game g;
    g.Play("e2e4");
    const Position& p = g.Now();
    EXPECT_EQ(p.blackToMove, 1u);
    EXPECT_EQ(p.stm, 0x000000000000FFFFULL);
    EXPECT_EQ(PieceAt(p, E5), PAWN);  // White's e4 pawn, stored mirrored
    EXPECT_FALSE(p.stm & Bit(E5));
    EXPECT_EQ(p.castle, CASTLE_ALL);
    // The file is recorded after the double step although no black pawn stands beside e4 to take.
    EXPECT_EQ(p.epFile, 4);
}

TEST(Position, SoundnessCatchesEachBrokenField) {
    Game g("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    const Position good = g.Now();
    EXPECT_TRUE(PositionIsSound(good));
    struct Case {
        const char* what;
        void (*breakIt)(Position&);
        bool rekey;  // the key made to match again, so that only the broken field is wrong
    };
    static const Case CASES[] = {
        {"code 7 on the a1 rook", [](Position& p) { p.typeBit0 |= Bit(A1), p.typeBit1 |= Bit(A1); }, true},
        {"an own man on an empty square", [](Position& p) { p.stm |= Bit(E4); }, true},
        {"a second own king",
         [](Position& p) { p.typeBit1 |= Bit(A4), p.typeBit2 |= Bit(A4), p.stm |= Bit(A4); }, true},
        {"no opponent king", [](Position& p) { p.typeBit1 &= ~Bit(E8), p.typeBit2 &= ~Bit(E8); }, true},
        {"a stale key", [](Position& p) { p.key ^= 1; }, false},
        {"a stale pawn key", [](Position& p) { p.pawnKey ^= 1; }, false},
        {"a file past NO_EP_FILE", [](Position& p) { p.epFile = NO_EP_FILE + 1; }, false},
        {"a castling bit outside the mask", [](Position& p) { p.castle |= CASTLE_OWN_SHORT << 1; }, false},
    };
    for (const Case& c : CASES) {
        Position p = good;
        c.breakIt(p);
        // Changing the board bits makes the old keys stale, and that alone would reject the
        // position. Fresh keys leave the broken field as the only reason.
        if (c.rekey) p.key = FullKey(p), p.pawnKey = PawnKey(p);
        EXPECT_FALSE(PositionIsSound(p)) << c.what;
    }
}

TEST(Position, NodeCounterSumsTheThreadSlots) {
    ResetNodeCount();
    Game g;
    g.Play("e2e4");
    // The null move counts as a node like the move before it, which makes 2. Setting up the game
    // adds none.
    MakeNullMove(g.st.current);
    EXPECT_EQ(NodeCount(), 2u);
    nodeSlots[3].n.store(5);
    EXPECT_EQ(NodeCount(), 7u);
    ResetNodeCount();
    EXPECT_EQ(NodeCount(), 0u);
}
