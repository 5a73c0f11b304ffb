// Exchange evaluation, killers, history and the quiet-move selection steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "search_fixture.h"

namespace {

class SearchOrdering : public SearchFixture {};

struct SeeCase {
    const char* fen;
    const char* move;
    int score;
};

// The engine's fixed exchange test positions. The values are those of an
// exchange in which either side may stop capturing when going on would lose,
// with pawn 100, knight 300, bishop 325, rook 500, queen 975 (worked by hand).
// The set's promotion case with the opponent's king in check is left out: the
// FEN reader refuses it; a legal variant is tested below.
const SeeCase SEE_CASES[] = {
    {"3r3k/3r4/2n1n3/8/3p4/2PR4/1B1Q4/3R3K w - - 0 1", "c3d4", 0},
    {"1k1r4/1ppn3p/p4b2/4n3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", 125},
    {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", -200},
    {"rnb2b1r/ppp2kpp/5n2/4P3/q2P3B/5R2/PPP2PPP/RN1QKB2 w Q - 1 1", "e5f6", 300},
    {"r2q1rk1/2p1bppp/p2p1n2/1p2P3/4P1b1/1nP1BN2/PP3PPP/RN1QR1K1 b - - 1 1", "b3a1", 500},
    {"r1bqkb1r/2pp1ppp/p1n5/1p2p3/3Pn3/1B3N2/PPP2PPP/RNBQ1RK1 b kq - 2 1", "e5d4", 0},
    {"r1bq1r2/pp1ppkbp/4N1p1/n3P1B1/8/2N5/PPP2PPP/R2QK2R w KQ - 2 1", "e6d8", 675},
    {"rnq1k2r/1b3ppp/p2bpn2/1p1p4/3N4/1BN1P3/PPP2PPP/R1BQR1K1 b kq - 0 1", "c8c3", -675},
    {"rn2k2r/1bq2ppp/p2bpn2/1p1p4/3N4/1BN1P3/PPP2PPP/R1BQR1K1 b kq - 5 1", "c7c3", -675},
    {"r2qkbn1/ppp1pp1p/3p1rp1/3Pn3/4P1b1/2N2N2/PPP2PPP/R1BQKB1R b KQq - 2 1", "e5f3", 100},
    {"rnbq1rk1/pppp1ppp/4pn2/8/1bPP4/P1N5/1PQ1PPPP/R1B1KBNR b KQ - 1 1", "b4c3", -25},
    {"r4rk1/3nppbp/bq1p1np1/2pP4/8/2N2NPP/PP2PPB1/R1BQR1K1 b - - 1 1", "f6d5", -200},
    {"r4rk1/1q1nppbp/b2p1np1/2pP4/8/2N2NPP/PP2PPB1/R1BQR1K1 b - - 1 1", "f6d5", -200},
    {"1r3r2/5p2/4p2p/2k1n1P1/2PN1nP1/1P3P2/8/2KR1B1R b - - 0 29", "h6g5", 100},
    {"1r3r2/5p2/4p2p/4n1P1/kPPN1nP1/5P2/8/2KR1B1R b - - 0 1", "h6g5", 100},
    {"2r2rk1/5pp1/pp5p/q2p4/P3n3/1Q3NP1/1P2PP1P/2RR2K1 b - - 1 22", "c8c1", 0},
    {"1r3r1k/p4pp1/2p1p2p/qpQP3P/2P5/3R4/PP3PP1/1K1R4 b - - 0 1", "b5c4", 0},
    {"1r5k/p4pp1/2p1p2p/qpQP3P/2P2P2/1P1R4/P4rP1/1K1R4 b - - 0 1", "b5c4", 0},
    {"r2q1rk1/1b2bppp/p2p1n2/1ppNp3/3nP3/P2P1N1P/BPP2PP1/R1BQR1K1 w - - 4 14", "d5e7", 25},
    {"rnbqrbn1/pp3ppp/3p4/2p2k2/4p3/3B1K2/PPP2PPP/RNB1Q1NR w - - 0 1", "d3e4", 100},
    {"rnb1k2r/p3p1pp/1p3p1b/7n/1N2N3/3P1PB1/PPP1P1PP/R2QKB1R w KQkq - 0 1", "g3b8", -25},
    {"r1b1k2r/p4npp/1pp2p1b/7n/1N2N3/3P1PB1/PPP1P1PP/R2QKB1R w KQkq - 0 1", "e4f6", -200},
    {"2r1k3/pbr3pp/5p1b/2KB3n/1N2N3/3P1PB1/PPP1P1PP/R2Q3R w - - 0 1", "g3c7", 175},
    {"5k2/p2P2pp/1b6/1p6/1Nn1P1n1/8/PPP4P/R2QK1NR w KQ - 0 1", "d7d8q", -550},
};

TEST_F(SearchOrdering, SeeOfTheFixedCases) {
    int n = 0;
    for (const SeeCase& c : SEE_CASES) {
        n++;
        Position& p = Set(c.fen);
        const Move m = M(c.move);
        EXPECT_EQ(See(p, m), c.score) << "case " << n << " " << c.fen << " " << c.move;
    }
}

TEST_F(SearchOrdering, SeeEdgeCases) {
    const SeeCase cases[] = {
        // Pawn takes a knight that a pawn defends.
        {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 200},
        // Queen takes a pawn that a pawn defends.
        {"4k3/8/4p3/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -875},
        // The rear rook of a doubled pair joins once the front one has gone.
        {"3r3k/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
        // The king does not take on a square the opponent still defends.
        {"3rk3/8/4p3/3pK3/8/8/8/3R4 w - - 0 1", "d1d5", -400},
        // No en-passant file: a7 is worth the rook on it, not a pawn.
        {"4k3/r7/1P6/8/8/8/8/4K3 w - - 0 1", "b6a7", 500},
        // En passant wins the pawn behind the target square.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
        // A quiet promotion counts a pawn, then the new queen is lost to the rook.
        {"r4k2/p2P2pp/8/1pb5/1Nn1P1n1/6Q1/PPP4P/R3K1NR w KQ - 0 1", "d7d8q", -875},
    };
    for (const SeeCase& c : cases) {
        Position& p = Set(c.fen);
        EXPECT_EQ(See(p, M(c.move)), c.score) << c.fen << " " << c.move;
    }
    // Taking a king (a position the search never reaches) is worth the king.
    Position& p = Set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    p.typeBit1 = (p.typeBit1 & ~Bit(60)) | Bit(56);  // the black king from e8 to a8
    p.typeBit2 = (p.typeBit2 & ~Bit(60)) | Bit(56);
    EXPECT_EQ(See(p, MoveWord(12, 0, 56, 0)), 10000);
}

TEST_F(SearchOrdering, LosingCaptures) {
    Position& p = Set("4k3/8/4p3/3p4/8/8/3Q4/4K3 w - - 0 1");
    EXPECT_TRUE(IsLosingCapture(p, M("d2d5")));
    // A pawn taking a queen is never losing, whatever follows.
    Position& q = Set("4k3/8/4p3/3q4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsLosingCapture(q, M("e4d5")));
    // An undefended pawn is a safe capture for the queen.
    Position& r = Set("4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1");
    EXPECT_FALSE(IsLosingCapture(r, M("d2d5")));
    // A quiet move onto a square a pawn guards loses the piece; onto a free one it does not.
    Position& s = Set("4k3/8/2p5/8/1N6/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(IsLosingCapture(s, M("b4d5")));
    EXPECT_FALSE(IsLosingCapture(s, M("b4a6")));
}

TEST_F(SearchOrdering, KillerUpdates) {
    Set(START_FEN);
    const Move a = M("g1f3"), b = M("b1c3");
    UpdateKiller(mainThread, 5, a);
    EXPECT_EQ(mainThread.killers[5][0], a);
    EXPECT_EQ(mainThread.killers[5][1], 0u);
    UpdateKiller(mainThread, 5, a);  // already killer 0: nothing moves
    EXPECT_EQ(mainThread.killers[5][0], a);
    EXPECT_EQ(mainThread.killers[5][1], 0u);
    UpdateKiller(mainThread, 5, b);
    EXPECT_EQ(mainThread.killers[5][0], b);
    EXPECT_EQ(mainThread.killers[5][1], a);
    UpdateKiller(mainThread, 5, a);
    EXPECT_EQ(mainThread.killers[5][0], a);
    EXPECT_EQ(mainThread.killers[5][1], b);
    EXPECT_EQ(mainThread.killers[4][0], 0u);
    EXPECT_EQ(mainThread.killers[6][0], 0u);
}

TEST_F(SearchOrdering, HistoryUpdates) {
    Set(START_FEN);
    const Move a = M("g1f3");
    UpdateHistory(mainThread, 10, a);
    EXPECT_EQ(mainThread.history[0][6][21], 100);
    EXPECT_EQ(HistoryOf(mainThread, a), 100);
    // Counters wrap.
    mainThread.history[0][6][21] = 65500;
    UpdateHistory(mainThread, 10, a);
    EXPECT_EQ(mainThread.history[0][6][21], 64);
    // Black's moves count in their own row.
    Set("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    UpdateHistory(mainThread, 3, M("g8f6"));
    EXPECT_EQ(mainThread.history[1][6][21], 9);
    EXPECT_EQ(mainThread.history[0][6][21], 64);
}

TEST_F(SearchOrdering, PickKiller) {
    Set(START_FEN);
    MoveEntry list[4] = {{M("a2a3"), 0}, {M("b2b3"), 0}, {M("c2c3"), 0}, {M("d2d3"), 0}};
    mainThread.killers[3][1] = M("b2b3");
    // A killer below the current entry is brought up.
    EXPECT_TRUE(PickKiller(mainThread, 3, &list[3], list));
    EXPECT_EQ(list[3].move, M("b2b3"));
    EXPECT_EQ(list[1].move, M("d2d3"));
    // The current entry is a killer: nothing moves.
    EXPECT_TRUE(PickKiller(mainThread, 3, &list[3], list));
    EXPECT_EQ(list[3].move, M("b2b3"));
    // No killer below, and the first entry never picks.
    EXPECT_FALSE(PickKiller(mainThread, 3, &list[2], list));
    EXPECT_EQ(list[2].move, M("c2c3"));
    mainThread.killers[3][0] = M("a2a3");
    EXPECT_FALSE(PickKiller(mainThread, 3, &list[0], list));
    // Killers of another ply do not count.
    EXPECT_FALSE(PickKiller(mainThread, 4, &list[2], list));
}

TEST_F(SearchOrdering, PickHistory) {
    Set(START_FEN);
    MoveEntry list[4] = {{M("a2a3"), 0}, {M("b2b3"), 0}, {M("c2c3"), 0}, {M("d2d3"), 0}};
    mainThread.history[0][8][16] = 5;   // a2a3
    mainThread.history[0][9][17] = 9;   // b2b3
    mainThread.history[0][10][18] = 9;  // c2c3
    mainThread.history[0][11][19] = 1;  // d2d3
    // The greatest counter comes up; of equal ones the nearest.
    PickHistory(mainThread, &list[3], list);
    EXPECT_EQ(list[3].move, M("c2c3"));
    PickHistory(mainThread, &list[2], list);
    EXPECT_EQ(list[2].move, M("b2b3"));
    PickHistory(mainThread, &list[1], list);
    EXPECT_EQ(list[1].move, M("a2a3"));
    EXPECT_EQ(list[0].move, M("d2d3"));
    // The first entry stays.
    PickHistory(mainThread, &list[0], list);
    EXPECT_EQ(list[0].move, M("d2d3"));
}

// The cached picking gives the order of PickKiller then PickHistory exactly,
// ties and their reshuffling included, also when the counters of the side to
// move change between picks (as a cut-off deeper in the tree makes them); and
// each pick names the next one whenever the counters stay, and the one after
// it where it names that (the picks keep the order). The list is the
// position's quiet moves and, past the length whose keyed entries the picker
// lists, the same moves nine times over.
TEST_F(SearchOrdering, QuietPickKeepsTheOrder) {
    Set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    MoveEntry once[MAX_MOVES];
    const int moves = int(GenerateQuiets(*mainThread.current, once) - once);
    ASSERT_GT(moves, 20);
    for (const int copies : {1, 9}) {
        MoveEntry generated[MAX_MOVES];
        for (int c = 0; c < copies; c++) std::copy(once, once + moves, generated + c * moves);
        const int n = moves * copies;
        MoveEntry* const end = generated + n;
        ASSERT_LE(n, MAX_MOVES);
        if (copies > 1) {
            ASSERT_GT(n, int(sizeof QuietPicker::keyed));
        }
        uint64_t seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((seed >> 33) % uint64_t(range));
        };
        for (int round = 0; round < 300; round++) {
            ClearHistory(mainThread);
            // Few distinct counters, so that ties are common.
            for (MoveEntry* e = generated; e < end; e++)
                mainThread.history[0][MoveFrom(e->move)][MoveTo(e->move)] = uint16_t(next(4) * 7);
            const int ply = 5;
            mainThread.killers[ply][0] = round % 3 ? generated[next(n)].move : 0;
            mainThread.killers[ply][1] = round % 5 ? generated[next(n)].move : 0;
            MoveEntry slow[MAX_MOVES], fast[MAX_MOVES];
            std::copy(generated, end, slow);
            std::copy(generated, end, fast);
            QuietPicker picker;
            StartQuietPick(mainThread, ply, fast, fast + n, picker);
            bool changed = true, changedBefore = true;
            Move afterNext = 0;  // the guess of the pick before the last for this one
            for (int i = n - 1; i >= 0; i--) {
                const Move guess = picker.next, guess2 = afterNext;
                afterNext = picker.afterNext;
                if (!PickKiller(mainThread, ply, &slow[i], slow)) PickHistory(mainThread, &slow[i], slow);
                PickQuiet(mainThread, ply, &fast[i], fast, picker);
                ASSERT_EQ(fast[i].move, slow[i].move) << "round " << round << " entry " << i;
                if (!changed) {
                    ASSERT_EQ(guess, fast[i].move) << "round " << round << " entry " << i;
                }
                if (guess2 && !changed && !changedBefore) {
                    ASSERT_EQ(guess2, fast[i].move) << "round " << round << " entry " << i;
                }
                if (i == 0) {
                    ASSERT_EQ(picker.next, 0u);
                }
                if (i <= 1) {
                    ASSERT_EQ(picker.afterNext, 0u);
                }
                changedBefore = changed;
                changed = false;
                if (next(3) == 0) {
                    UpdateHistory(mainThread, 1 + next(2), generated[next(n)].move);
                    changed = true;
                }
                if (next(7) == 0) {
                    UpdateHistory(mainThread, 2, generated[next(n)].move);
                    changed = true;
                }
            }
        }
    }
}

// The exchange played the slow way: on whole position records, turning the
// board for every capture, as the fast bitboard version must agree with.
int RecordSee(const Position& p, Move m) {
    const int kind = MoveKind(m), to = MoveTo(m);
    int first = ((p.epFile != NO_EP_FILE && to == EpSquare(p.epFile)) || kind == KIND_PROMOTION)
                    ? 100
                    : SEE_VALUE[PieceAt(p, to)];
    if (first == SEE_VALUE[KING]) return SEE_VALUE[KING];
    Position line[2];
    line[0] = p;
    line[0].historyPlies = 0;  // the records below p are not in line
    Position s = *MakeMove(&line[0], m);
    int sq = TurnSquare(to);
    int onSquare = SEE_VALUE[PieceAt(s, sq)];
    uint64_t occ = Occupancy(s);
    int gain[40], n = 0;
    gain[n++] = first;
    while (n < 40) {
        const uint64_t own = s.stm & occ;
        const uint64_t lines[6] = {
            pawnAttacksDown[sq] & Pawns(s) & own,      knightAttacks[sq] & Knights(s) & own,
            BishopAttacks(sq, occ) & Bishops(s) & own, RookAttacks(sq, occ) & Rooks(s) & own,
            QueenAttacks(sq, occ) & Queens(s) & own,   kingAttacks[sq] & Kings(s) & own,
        };
        int code = 0;
        for (int i = 0; i < 6 && !code; i++)
            if (lines[i]) code = i + 1;
        if (!code) break;
        gain[n++] = onSquare;
        if (onSquare == SEE_VALUE[KING]) break;
        occ &= ~Bit(Lsb(lines[code - 1]));
        FlipBoard(s);
        sq = TurnSquare(sq);
        occ = __builtin_bswap64(occ);
        onSquare = SEE_VALUE[code];
    }
    int v = 0;
    for (int i = n - 1; i >= 1; i--) v = gain[i] - v > 0 ? gain[i] - v : 0;
    return first - v;
}

// A pawn about to promote recaptures on the mover's back rank.
TEST_F(SearchOrdering, SeeSeesPawnRecapturesOnTheBackRank) {
    Position& p = Set("4k3/8/8/8/8/8/2p5/R1K5 w - - 0 1");
    EXPECT_EQ(See(p, M("a1b1")), -400);
    EXPECT_EQ(RecordSee(p, M("a1b1")), -400);
    Position& q = Set("r1k5/2P5/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(See(q, M("a8b8")), -400);
}

TEST_F(SearchOrdering, SeeAndTheLosingTestAgreeWithTheRecordExchangeOnRandomGames) {
    std::mt19937 rng(12345);
    int checked = 0;
    for (int game = 0; game < 300; game++) {
        Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 120; ply++) {
            Position& p = *mainThread.current;
            MoveEntry list[MAX_MOVES];
            MoveEntry* end = GenerateAll(p, list);
            MoveEntry* quietChecks = GenerateQuietChecks(p, end);
            for (MoveEntry* e = list; e < quietChecks; e++) {
                if (MoveIsIllegal(p, e->move)) continue;
                char fen[100], text[6];
                WriteFen(p, fen);
                MoveToText(text, e->move, p.blackToMove);
                ASSERT_EQ(See(p, e->move), RecordSee(p, e->move)) << fen << " " << text;
                // The losing test's shortcuts give See's answer.
                const bool losing =
                    SEE_VALUE[PieceAt(p, MoveTo(e->move))] < SEE_VALUE[PieceAt(p, MoveFrom(e->move))] &&
                    See(p, e->move) < 0;
                ASSERT_EQ(IsLosingCapture(p, e->move), losing) << fen << " " << text;
                checked++;
            }
            MoveEntry legal[MAX_MOVES];
            MoveEntry* lend = GenerateLegal(p, legal);
            if (lend == legal || mainThread.current - mainThread.positionStack > 600) break;
            const Move m = legal[rng() % unsigned(lend - legal)].move;
            ASSERT_EQ(MakeUserMove(mainThread, m), 1);
        }
    }
    EXPECT_GT(checked, 100000);
}

}  // namespace
