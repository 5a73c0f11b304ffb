// Static evaluation: one pass per side over the same code, tapered by the
// number of pieces left. The pass is a template so that the breakdown print
// is filled by exactly the terms the search uses, while the search's copy
// compiles the recording away.
#include "eval/eval.h"

#include "board/attacks.h"
#include "board/keys.h"
#include "eval/tables.h"

using namespace evaltables;

EvalBreakdown evalBreakdown;

namespace {

// The running score of one pass; with Record on every term is also added to
// its slot.
template <bool Record>
struct Score {
    int total = 0;
    int16_t* slot;
    void Add(int s, int v) {
        total += v;
        if constexpr (Record) slot[s] = int16_t(slot[s] + v);
    }
};

// Pressure of the own men on the enemy king zone. The weight indexes the
// king-safety table; attackers (shown as "KS AttCount") is the number of own
// men that add anything to the weight, each counted once whatever it adds.
struct Attack {
    int weight = 0;
    int attackers = 0;
    void Add(int perTarget, int targets) {
        weight += perTarget * targets;
        attackers += targets != 0;
    }
};

// The pawn-structure results that the pawn table caches.
struct PawnInfo {
    int16_t score;
    uint64_t passed;
    uint8_t count;
};

// Square helpers: the table index of a square (tables are written rank 8 first),
// its rank, and a pawn count limited to the small tables' last entry.
inline int Mirror(int sq) { return sq ^ 56; }
inline int Rank(int sq) { return sq >> 3; }
inline int Clamp8(int n) { return n < 8 ? n : 8; }
// The king's square; a missing king reads as h8 rather than as garbage.
inline int KingSquare(uint64_t king) { return Lsb(king | Bit(H8)); }

// Pawn-structure terms of the own pawns (the cached part of a pass).
template <bool Record>
PawnInfo PawnStructure(uint64_t ownPawns, uint64_t enemyPawns, uint64_t ownSpan, int16_t* slot) {
    Score<Record> s{0, slot};
    PawnInfo info{0, 0, 0};
    int count = 0;
    for (uint64_t b = ownPawns; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_PAWN_MATERIAL, 100);
        s.Add(S_PAWN_PST, PAWN_PST[Mirror(sq)]);
        if (!(PASSED_SPAN[sq] & enemyPawns) || Rank(sq) == 6) {
            s.Add(S_PASSED, PASSED_BONUS[Rank(sq)]);
            info.passed |= Bit(sq);
        }
        const bool isolated = !(AdjacentFiles(sq) & ownPawns);
        if (isolated) s.Add(S_ISOLATED, -10);
        // This pawn and those ahead of it on its file: the rearmost pays most.
        const int n = PopCount(ownPawns & FileMask(sq) & ~(Bit(sq) - 1));
        if (n > 1) s.Add(S_DOUBLED, -10 * n);
        if (!(isolated && n > 1)) count++;
    }
    if (ownPawns) {
        // Backward: on rank 2 or 3, no enemy pawn ahead on the file, the stop
        // square hit by an enemy pawn and out of reach of the own pawns.
        const uint64_t enemyAhead = FillDown(enemyPawns >> 8);
        const uint64_t weakStops = DownAttacks(enemyPawns) & ~ownSpan;
        const int backward = PopCount(ownPawns & RANK_2_3 & ~enemyAhead & (weakStops >> 8));
        if (backward) s.Add(S_BACKWARD, -10 * backward);

        const uint64_t filled = FillDown(ownPawns);
        s.Add(S_DISPERSION, -PopCount(((filled << 1) ^ filled) & NOT_FILE_A));

        const unsigned files = FilesOf(ownPawns);
        const int islands = PopCount(files & ~(files << 1));
        const int d = 3 * islands * islands - PopCount(ownPawns);
        s.Add(S_DISTORTION, -(d < 0 ? -d : d));
    }
    info.score = int16_t(s.total);
    info.count = uint8_t(count);
    return info;
}

// The score of the side to move of p against the other side.
template <bool Record>
int EvaluateSide(const Position& p, PawnTable& table, int pc, uint64_t pawnKey, int16_t* slot) {
    Score<Record> s{0, slot};
    Attack attack;

    const uint64_t own = p.stm;
    const uint64_t occ = Occupancy(p);
    const uint64_t enemy = occ ^ own;
    const uint64_t pawns = Pawns(p);
    const uint64_t kings = Kings(p);
    const uint64_t ownPawns = pawns & own;
    const uint64_t enemyPawns = pawns & enemy;
    const int ownPawnCount = Clamp8(PopCount(ownPawns));
    const bool enemyHasManyPawns = PopCount(enemyPawns) > 4;
    const int ownKing = KingSquare(kings & own);
    const int enemyKing = KingSquare(kings & enemy);
    const uint64_t enemyZone = KING_ZONE[enemyKing];
    const uint64_t enemyPawnAttacks = DownAttacks(enemyPawns);
    const uint64_t ownSpan = UpAttacks(FillUp(ownPawns));
    const uint64_t enemySpan = DownAttacks(FillDown(enemyPawns));
    const uint64_t outposts = OUTPOST_SQUARES & ownSpan & ~enemySpan;
    const uint64_t notOwn = ~own;

    // 1. Pawn structure, from the pawn table when it has it. The breakdown
    // always computes it, so that it can show every term.
    PawnInfo pawn;
    if (Record || !table.count || !ProbePawn(table, pawnKey, p, &pawn.score, &pawn.passed, &pawn.count)) {
        pawn = PawnStructure<Record>(ownPawns, enemyPawns, ownSpan, slot);
        if (table.count) StorePawn(table, pawnKey, p, pawn.score, pawn.passed, pawn.count);
    }
    s.total += pawn.score;

    // 2. Own pawns near either king. Pawns on the back ranks attack nothing.
    const int pawnAttackers = PopCount(ownPawns & ~(RANK_1 | RANK_8) & DownAttacks(enemyZone));
    attack.weight += 5 * pawnAttackers;
    attack.attackers += pawnAttackers;
    const int shield =
        8 * PopCount(ownPawns & CLOSE_SHIELD[ownKing]) + 4 * PopCount(ownPawns & FAR_SHIELD[ownKing]);
    if (shield) s.Add(S_KING_SHIELD, shield);

    // 3. Pawn ending.
    if (!(occ & ~(pawns | kings))) s.Add(S_PAWN_ENDING, PAWN_ENDING_BONUS[Clamp8(pawn.count)]);

    // 4. Passed pawns with few men left.
    if (PopCount(occ) <= 16) {
        if (pawn.passed & KING_ZONE[ownKing]) s.Add(S_KING_SUPPORT, 15);
        if (!Queens(p)) {
            int tropism = 0;
            for (uint64_t b = pawn.passed; b; b &= b - 1) {
                const int sq = Lsb(b);
                tropism += DISTANCE[sq][enemyKing] * PASSED_DISTANCE_WEIGHT[Rank(sq)];
            }
            if (tropism) s.Add(S_KING_TROPISM, tropism);
        }
    }

    // 5. Knights.
    for (uint64_t b = Knights(p) & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_KNIGHT_MATERIAL, 300);
        s.Add(S_KNIGHT_PST, KNIGHT_PST[Mirror(sq)]);
        if (KNIGHT_TRAP[sq] & enemyPawns) s.Add(S_KNIGHT_TRAPPED, -20);
        s.Add(S_KNIGHT_ADJUST, KNIGHT_PAWN_ADJUST[ownPawnCount]);
        if (enemyHasManyPawns && (outposts & Bit(sq))) s.Add(S_KNIGHT_OUTPOST, KNIGHT_OUTPOST_BONUS[sq]);
        const uint64_t targets = knightAttacks[sq] & notOwn;
        s.Add(S_KNIGHT_MOBILITY, 4 * PopCount(targets & ~enemyPawnAttacks) - 16);
        attack.Add(2, PopCount(targets & enemyZone));
    }

    // 6. Bishops, then their colour terms.
    const uint64_t ownBishops = Bishops(p) & own;
    for (uint64_t b = ownBishops; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_BISHOP_MATERIAL, 325);
        s.Add(S_BISHOP_PST, BISHOP_PST[Mirror(sq)]);
        if (BISHOP_TRAP[sq] & enemyPawns) s.Add(S_BISHOP_TRAPPED, -100);
        if ((LONG_DIAGONALS & Bit(sq)) && !(pawns & ~RANK_7 & DIAGONALS[sq])) s.Add(S_OPEN_DIAGONALS, 15);
        if (enemyHasManyPawns && (outposts & Bit(sq))) s.Add(S_BISHOP_OUTPOST, 15);
        const uint64_t targets = BishopAttacks(sq, pawns) & notOwn;
        s.Add(S_BISHOP_MOBILITY, 3 * PopCount(targets & ~enemyPawnAttacks) - 21);
        attack.Add(2, PopCount(targets & enemyZone));
    }
    const int bishopCount = PopCount(ownBishops);
    if (bishopCount == 2) {
        if (PopCount(ownBishops & LIGHT_SQUARES) == 1) s.Add(S_BISHOP_PAIR, 30);
    } else if (bishopCount == 1) {
        const int light = PopCount(ownPawns & LIGHT_SQUARES);
        const int dark = PopCount(ownPawns & ~LIGHT_SQUARES);
        const int weakness = (ownBishops & LIGHT_SQUARES) ? 3 * (dark - light) : 3 * (light - dark);
        if (weakness) s.Add(S_COLOR_WEAKNESS, weakness);
    }

    // 7. Rooks.
    const uint64_t rooks = Rooks(p);
    const bool onlyRooksAndPawns = !(occ & ~(pawns | kings | rooks));
    const bool someFileWithoutOwnPawn = FilesOf(ownPawns) != 0xFF;
    for (uint64_t b = rooks & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_ROOK_MATERIAL, 500);
        s.Add(S_ROOK_ADJUST, ROOK_PAWN_ADJUST[ownPawnCount]);
        s.Add(S_ROOK_PST, ROOK_PST[Mirror(sq)]);
        if (!pawns) continue;
        if (((ownKing == F1 || ownKing == G1) && (sq == G1 || sq == H1 || sq == H2)) ||
            ((ownKing == B1 || ownKing == C1) && (sq == A1 || sq == B1 || sq == A2)))
            s.Add(S_ROOK_TRAPPED, -30);
        if (enemyHasManyPawns && (outposts & Bit(sq)) && someFileWithoutOwnPawn) s.Add(S_ROOK_OUTPOST, 15);
        const uint64_t file = FileMask(sq);
        if (!(pawns & file))
            s.Add(S_OPEN_FILE, 10);
        else if (!(ownPawns & file))
            s.Add(S_SEMIOPEN_FILE, 5);
        if (Rank(sq) == 6 && Rank(enemyKing) == 7) s.Add(S_SEVENTH_RANK, 20);
        if (onlyRooksAndPawns) {
            const int behind = PopCount(pawn.passed & file & (Bit(sq) - 1));
            if (behind) s.Add(S_TARRASCH, -25 * behind);
        }
        const uint64_t targets = RookAttacks(sq, pawns) & notOwn;
        const int m = PopCount(targets & ~enemyPawnAttacks) - 7;
        s.Add(S_ROOK_MOBILITY, pc <= 5 ? 4 * m : 2 * m);
        attack.Add(3, PopCount(targets & enemyZone));
    }

    // 8. Queens.
    for (uint64_t b = Queens(p) & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_QUEEN_MATERIAL, Rank(sq) == 6 && Rank(enemyKing) == 7 ? 990 : 975);
        s.Add(S_QUEEN_PST, QUEEN_PST[Mirror(sq)]);
        const uint64_t targets = QueenAttacks(sq, pawns) & notOwn;
        const int safe = PopCount(targets & ~enemyPawnAttacks);
        s.Add(S_QUEEN_MOBILITY, pc >= 6 ? safe - 14 : 2 * safe - 28);
        attack.Add(4, PopCount(targets & enemyZone));
    }

    // 9. King, tapered between the two tables by the pieces left.
    s.Add(S_KING_PST, (pc * KING_PST_A[Mirror(ownKing)] + (14 - pc) * KING_PST_B[Mirror(ownKing)]) >> 4);

    // 10. King safety. The weight can pass the table's end with many pieces
    // around the king; the table is flat there, so it is held at its last entry.
    if (pc > 4) {
        const int w = attack.weight < MAX_ATTACK_WEIGHT ? attack.weight : MAX_ATTACK_WEIGHT;
        s.Add(S_KING_SAFETY, KING_SAFETY[w] + 8 * PopCount(pawns & CLOSE_SHIELD[ownKing]) +
                                 4 * PopCount(pawns & FAR_SHIELD[ownKing]));
    }
    if constexpr (Record) {
        slot[S_ATTACK_COUNT] = int16_t(attack.attackers);
        slot[S_ATTACK_WEIGHT] = int16_t(attack.weight);
    }
    return s.total;
}

// Own pass minus the opponent's pass, plus the move bonus.
template <bool Record>
int16_t EvaluateBoth(const Position& p, PawnTable& table) {
    // Knights, bishops, rooks and queens: the codes with exactly one of bits 1 and 2.
    const int pc = PopCount(p.typeBit1 ^ p.typeBit2);
    if constexpr (Record) evalBreakdown = EvalBreakdown{};
    // The flipped copy's pawn key differs only in the side: one key serves both passes.
    const uint64_t pawnKey = PawnKey(p);
    const uint64_t enemyPawnKey = pawnKey ^ keySide[0] ^ keySide[1];
    // Both records load at once: the opponent's is in the cache by its pass.
    PrefetchPawn(table, pawnKey);
    PrefetchPawn(table, enemyPawnKey);
    const int own = EvaluateSide<Record>(p, table, pc, pawnKey, evalBreakdown.slot[0]);
    // The opponent's pass works on a flipped copy, so p is never touched.
    Position flipped = p;
    FlipBoard(flipped);
    const int enemy = EvaluateSide<Record>(flipped, table, pc, enemyPawnKey, evalBreakdown.slot[1]);
    return int16_t(own + 10 - enemy);
}

}  // namespace

// Score of p for the side to move.
int16_t Evaluate(const Position& p, PawnTable& pawns) {
    // The same men, seen before: their score. A zeroed record (no men) never matches a board.
    EvalEntry* e = pawns.evals ? pawns.evals + (p.key & (EVAL_CACHE_COUNT - 1)) : nullptr;
    if (e && e->stm == p.stm && e->typeBit0 == p.typeBit0 && e->typeBit1 == p.typeBit1 &&
        e->typeBit2 == p.typeBit2 && Occupancy(p))
        return e->score;
    const int16_t score = EvaluateBoth<false>(p, pawns);
    if (e) *e = EvalEntry{p.stm, p.typeBit0, p.typeBit1, p.typeBit2, score};
    return score;
}

// The same score, with every term written into evalBreakdown.
int16_t EvaluateWithBreakdown(const Position& p, PawnTable& pawns) { return EvaluateBoth<true>(p, pawns); }
