// Review checks of the search against straightforward re-statements of its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "search_fixture.h"

namespace {

class QaReview : public SearchFixture {};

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
    int sq = to ^ 56;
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
        sq ^= 56;
        occ = __builtin_bswap64(occ);
        onSquare = SEE_VALUE[code];
    }
    int v = 0;
    for (int i = n - 1; i >= 1; i--) v = gain[i] - v > 0 ? gain[i] - v : 0;
    return first - v;
}

// A pawn about to promote recaptures on the mover's back rank.
TEST_F(QaReview, SeeSeesPawnRecapturesOnTheBackRank) {
    Position& p = Set("4k3/8/8/8/8/8/2p5/R1K5 w - - 0 1");
    EXPECT_EQ(See(p, M("a1b1")), -400);
    EXPECT_EQ(RecordSee(p, M("a1b1")), -400);
    Position& q = Set("r1k5/2P5/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(See(q, M("a8b8")), -400);
}

TEST_F(QaReview, SeeAgreesWithTheRecordExchangeOnRandomGames) {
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

namespace {

// Positions of random games from the start, a few hundred plies in all.
template <class F>
void ForRandomGames(SearchThread& t, int games, unsigned seed, F visit) {
    std::mt19937 rng(seed);
    for (int game = 0; game < games; game++) {
        t.current = NewGame(t);
        for (int ply = 0; ply < 150; ply++) {
            Position& p = *t.current;
            visit(p);
            MoveEntry legal[MAX_MOVES];
            MoveEntry* end = GenerateLegal(p, legal);
            if (end == legal || t.current - t.positionStack > 600) break;
            ASSERT_EQ(MakeUserMove(t, legal[rng() % unsigned(end - legal)].move), 1);
        }
    }
}

// A table move is searched first and then skipped in the generated lists, so
// the pseudo-legality check must accept every generated move and nothing else.
TEST_F(QaReview, TableMoveCheckAcceptsExactlyTheGeneratedMoves) {
    Move seen[4096];
    int nSeen = 0;
    ForRandomGames(mainThread, 200, 99, [&](const Position& p) {
        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateAll(p, list);
        for (MoveEntry* e = list; e < end; e++) {
            ASSERT_TRUE(MoveIsPseudoLegal(p, e->move)) << Text(e->move, p.blackToMove);
            if (nSeen < 4096) seen[nSeen++] = e->move;
        }
        // Words of other positions: accepted only when this position generates them.
        for (int i = 0; i < 64 && nSeen; i++) {
            const Move m = seen[(i * 2654435761u) % unsigned(nSeen)];
            bool generated = false;
            for (MoveEntry* e = list; e < end; e++) generated |= e->move == m;
            ASSERT_EQ(MoveIsPseudoLegal(p, m), generated) << Text(m, p.blackToMove);
        }
    });
}

// In check, the evasions hold every legal move; quiet checks are quiet moves
// (not all of them check: every move of a piece standing between the enemy
// king and an own slider is listed, whatever the line).
TEST_F(QaReview, EvasionsAndQuietChecksAgreeWithTheFullList) {
    ForRandomGames(mainThread, 200, 7, [&](const Position& p) {
        MoveEntry all[MAX_MOVES], part[MAX_MOVES];
        MoveEntry* endAll = GenerateAll(p, all);
        auto legalIn = [&](MoveEntry* first, MoveEntry* last) {
            std::vector<Move> v;
            for (MoveEntry* e = first; e < last; e++)
                if (!MoveIsIllegal(p, e->move)) v.push_back(e->move);
            std::sort(v.begin(), v.end());
            return v;
        };
        const uint64_t checkers = Checkers(p);
        if (checkers) {
            ASSERT_EQ(legalIn(part, GenerateEvasions(p, checkers, part)), legalIn(all, endAll));
            return;
        }
        MoveEntry quiets[MAX_MOVES];
        MoveEntry* endQuiets = GenerateQuiets(p, quiets);
        for (MoveEntry *e = part, *end = GenerateQuietChecks(p, part); e < end; e++) {
            bool quiet = false;
            for (MoveEntry* q = quiets; q < endQuiets; q++) quiet |= q->move == e->move;
            ASSERT_TRUE(quiet) << Text(e->move, p.blackToMove);
        }
    });
}

}  // namespace
