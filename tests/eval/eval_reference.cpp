// The evaluation as it was written before it was tuned for speed: two passes
// over the same code, the second on a flipped copy, with no caches. The tests
// hold the engine's evaluation to it term by term.
#include "eval_reference.h"

#include "board/attacks.h"
#include "eval/tables.h"
#include "eval/weights.h"

using namespace evaltables;

namespace {

// The running score of one pass; every term is also added to its slot.
struct Score {
    int total = 0;
    int16_t* slot;
    void Add(int s, int v) {
        total += v;
        slot[s] = int16_t(slot[s] + v);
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
PawnInfo PawnStructure(uint64_t ownPawns, uint64_t enemyPawns, uint64_t ownSpan, int16_t* slot) {
    Score s{0, slot};
    PawnInfo info{0, 0, 0};
    int count = 0;
    for (uint64_t b = ownPawns; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_PAWN_MATERIAL, PAWN_VALUE);
        s.Add(S_PAWN_PST, PAWN_PST[Mirror(sq)]);
        if (!(PASSED_SPAN[sq] & enemyPawns) || Rank(sq) == 6) {
            s.Add(S_PASSED, PASSED_BONUS[Rank(sq)]);
            info.passed |= Bit(sq);
        }
        const bool isolated = !(AdjacentFiles(sq) & ownPawns);
        if (isolated) s.Add(S_ISOLATED, ISOLATED_PAWN);
        // This pawn and those ahead of it on its file: the rearmost pays most.
        const int n = PopCount(ownPawns & FileMask(sq) & ~(Bit(sq) - 1));
        if (n > 1) s.Add(S_DOUBLED, DOUBLED_PAWN * n);
        if (!(isolated && n > 1)) count++;
    }
    if (ownPawns) {
        // Backward: on rank 2 or 3, no enemy pawn ahead on the file, the stop
        // square hit by an enemy pawn and out of reach of the own pawns.
        const uint64_t enemyAhead = FillDown(enemyPawns >> 8);
        const uint64_t weakStops = DownAttacks(enemyPawns) & ~ownSpan;
        const int backward = PopCount(ownPawns & RANK_2_3 & ~enemyAhead & (weakStops >> 8));
        if (backward) s.Add(S_BACKWARD, BACKWARD_PAWN * backward);

        const uint64_t filled = FillDown(ownPawns);
        s.Add(S_DISPERSION, DISPERSION * PopCount(((filled << 1) ^ filled) & NOT_FILE_A));

        const unsigned files = FilesOf(ownPawns);
        const int islands = PopCount(files & ~(files << 1));
        const int d = ISLAND_WEIGHT * islands * islands - PopCount(ownPawns);
        s.Add(S_DISTORTION, -(d < 0 ? -d : d));
    }
    info.score = int16_t(s.total);
    info.count = uint8_t(count);
    return info;
}

// The score of the side to move of p against the other side.
int EvaluateSide(const Position& p, int pc, int16_t* slot) {
    Score s{0, slot};
    Attack attack;

    const uint64_t own = p.stm;
    const uint64_t occ = Occupancy(p);
    const uint64_t enemy = occ ^ own;
    const uint64_t pawns = Pawns(p);
    const uint64_t kings = Kings(p);
    const uint64_t ownPawns = pawns & own;
    const uint64_t enemyPawns = pawns & enemy;
    const int ownPawnCount = Clamp8(PopCount(ownPawns));
    const bool enemyHasManyPawns = PopCount(enemyPawns) >= OUTPOST_MIN_ENEMY_PAWNS;
    const int ownKing = KingSquare(kings & own);
    const int enemyKing = KingSquare(kings & enemy);
    const uint64_t enemyZone = KING_ZONE[enemyKing];
    const uint64_t enemyPawnAttacks = DownAttacks(enemyPawns);
    const uint64_t ownSpan = UpAttacks(FillUp(ownPawns));
    const uint64_t enemySpan = DownAttacks(FillDown(enemyPawns));
    const uint64_t outposts = OUTPOST_SQUARES & ownSpan & ~enemySpan;
    const uint64_t notOwn = ~own;

    // 1. Pawn structure.
    const PawnInfo pawn = PawnStructure(ownPawns, enemyPawns, ownSpan, slot);
    s.total += pawn.score;

    // 2. Own pawns near either king. Pawns on the back ranks attack nothing.
    const int pawnAttackers = PopCount(ownPawns & ~(RANK_1 | RANK_8) & DownAttacks(enemyZone));
    attack.weight += PAWN_ATTACK * pawnAttackers;
    attack.attackers += pawnAttackers;
    const int shield = SHIELD_CLOSE * PopCount(ownPawns & CLOSE_SHIELD[ownKing]) +
                       SHIELD_FAR * PopCount(ownPawns & FAR_SHIELD[ownKing]);
    if (shield) s.Add(S_KING_SHIELD, shield);

    // 3. Pawn ending.
    if (!(occ & ~(pawns | kings))) s.Add(S_PAWN_ENDING, PAWN_ENDING_BONUS[Clamp8(pawn.count)]);

    // 4. Passed pawns with few men left.
    if (PopCount(occ) <= FEW_MEN) {
        if (pawn.passed & KING_ZONE[ownKing]) s.Add(S_KING_SUPPORT, KING_SUPPORT);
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
        s.Add(S_KNIGHT_MATERIAL, KNIGHT_VALUE);
        s.Add(S_KNIGHT_PST, KNIGHT_PST[Mirror(sq)]);
        if (KNIGHT_TRAP[sq] & enemyPawns) s.Add(S_KNIGHT_TRAPPED, KNIGHT_TRAPPED);
        s.Add(S_KNIGHT_ADJUST, KNIGHT_PAWN_ADJUST[ownPawnCount]);
        if (enemyHasManyPawns && (outposts & Bit(sq))) s.Add(S_KNIGHT_OUTPOST, KNIGHT_OUTPOST_BONUS[sq]);
        const uint64_t targets = knightAttacks[sq] & notOwn;
        s.Add(S_KNIGHT_MOBILITY,
              KNIGHT_MOBILITY * PopCount(targets & ~enemyPawnAttacks) + KNIGHT_MOBILITY_OFFSET);
        attack.Add(KNIGHT_ATTACK, PopCount(targets & enemyZone));
    }

    // 6. Bishops, then their colour terms.
    const uint64_t ownBishops = Bishops(p) & own;
    for (uint64_t b = ownBishops; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_BISHOP_MATERIAL, BISHOP_VALUE);
        s.Add(S_BISHOP_PST, BISHOP_PST[Mirror(sq)]);
        if (BISHOP_TRAP[sq] & enemyPawns) s.Add(S_BISHOP_TRAPPED, BISHOP_TRAPPED);
        if ((LONG_DIAGONALS & Bit(sq)) && !(pawns & ~RANK_7 & DIAGONALS[sq]))
            s.Add(S_OPEN_DIAGONALS, OPEN_DIAGONAL);
        if (enemyHasManyPawns && (outposts & Bit(sq))) s.Add(S_BISHOP_OUTPOST, BISHOP_OUTPOST);
        const uint64_t targets = BishopAttacks(sq, pawns) & notOwn;
        s.Add(S_BISHOP_MOBILITY,
              BISHOP_MOBILITY * PopCount(targets & ~enemyPawnAttacks) + BISHOP_MOBILITY_OFFSET);
        attack.Add(BISHOP_ATTACK, PopCount(targets & enemyZone));
    }
    const int bishopCount = PopCount(ownBishops);
    if (bishopCount == 2) {
        if (PopCount(ownBishops & LIGHT_SQUARES) == 1) s.Add(S_BISHOP_PAIR, BISHOP_PAIR);
    } else if (bishopCount == 1) {
        const int light = PopCount(ownPawns & LIGHT_SQUARES);
        const int dark = PopCount(ownPawns & ~LIGHT_SQUARES);
        const int weakness =
            (ownBishops & LIGHT_SQUARES) ? COLOR_WEAKNESS * (dark - light) : COLOR_WEAKNESS * (light - dark);
        if (weakness) s.Add(S_COLOR_WEAKNESS, weakness);
    }

    // 7. Rooks.
    const uint64_t rooks = Rooks(p);
    const bool onlyRooksAndPawns = !(occ & ~(pawns | kings | rooks));
    const bool someFileWithoutOwnPawn = FilesOf(ownPawns) != 0xFF;
    for (uint64_t b = rooks & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_ROOK_MATERIAL, ROOK_VALUE);
        s.Add(S_ROOK_ADJUST, ROOK_PAWN_ADJUST[ownPawnCount]);
        s.Add(S_ROOK_PST, ROOK_PST[Mirror(sq)]);
        if (!pawns) continue;
        if (((ownKing == F1 || ownKing == G1) && (sq == G1 || sq == H1 || sq == H2)) ||
            ((ownKing == B1 || ownKing == C1) && (sq == A1 || sq == B1 || sq == A2)))
            s.Add(S_ROOK_TRAPPED, ROOK_TRAPPED);
        if (enemyHasManyPawns && (outposts & Bit(sq)) && someFileWithoutOwnPawn)
            s.Add(S_ROOK_OUTPOST, ROOK_OUTPOST);
        const uint64_t file = FileMask(sq);
        if (!(pawns & file))
            s.Add(S_OPEN_FILE, OPEN_FILE);
        else if (!(ownPawns & file))
            s.Add(S_SEMIOPEN_FILE, SEMIOPEN_FILE);
        if (Rank(sq) == 6 && Rank(enemyKing) == 7) s.Add(S_SEVENTH_RANK, SEVENTH_RANK);
        if (onlyRooksAndPawns) {
            const int behind = PopCount(pawn.passed & file & (Bit(sq) - 1));
            if (behind) s.Add(S_TARRASCH, TARRASCH * behind);
        }
        const uint64_t targets = RookAttacks(sq, pawns) & notOwn;
        const int m = PopCount(targets & ~enemyPawnAttacks) - ROOK_MOBILITY_CENTRE;
        s.Add(S_ROOK_MOBILITY, (pc <= ENDGAME_PIECES ? ROOK_MOBILITY_ENDGAME : ROOK_MOBILITY) * m);
        attack.Add(ROOK_ATTACK, PopCount(targets & enemyZone));
    }

    // 8. Queens.
    for (uint64_t b = Queens(p) & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_QUEEN_MATERIAL, Rank(sq) == 6 && Rank(enemyKing) == 7 ? QUEEN_ON_SEVENTH_VALUE : QUEEN_VALUE);
        s.Add(S_QUEEN_PST, QUEEN_PST[Mirror(sq)]);
        const uint64_t targets = QueenAttacks(sq, pawns) & notOwn;
        const int m = PopCount(targets & ~enemyPawnAttacks) - QUEEN_MOBILITY_CENTRE;
        s.Add(S_QUEEN_MOBILITY, (pc <= ENDGAME_PIECES ? QUEEN_MOBILITY_ENDGAME : QUEEN_MOBILITY) * m);
        attack.Add(QUEEN_ATTACK, PopCount(targets & enemyZone));
    }

    // 9. King, tapered between the two tables by the pieces left.
    s.Add(S_KING_PST,
          (pc * KING_PST_A[Mirror(ownKing)] + (TAPER_PIECES - pc) * KING_PST_B[Mirror(ownKing)]) >>
              TAPER_SHIFT);

    // 10. King safety. The weight can pass the table's end with many pieces
    // around the king; the table is flat there, so it is held at its last entry.
    if (pc >= KING_SAFETY_MIN_PIECES) {
        const int w = attack.weight < MAX_ATTACK_WEIGHT ? attack.weight : MAX_ATTACK_WEIGHT;
        s.Add(S_KING_SAFETY, KING_SAFETY[w] + SHIELD_CLOSE * PopCount(pawns & CLOSE_SHIELD[ownKing]) +
                                 SHIELD_FAR * PopCount(pawns & FAR_SHIELD[ownKing]));
    }
    {
        slot[S_ATTACK_COUNT] = int16_t(attack.attackers);
        slot[S_ATTACK_WEIGHT] = int16_t(attack.weight);
    }
    return s.total;
}

}  // namespace

// The score of p for the side to move; slots gets every term of both passes.
int16_t ReferenceEvaluate(const Position& p, int16_t slots[2][EVAL_SLOTS]) {
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < EVAL_SLOTS; i++) slots[side][i] = 0;
    const int pc = PopCount(p.typeBit1 ^ p.typeBit2);
    const int own = EvaluateSide(p, pc, slots[0]);
    Position flipped = p;
    FlipBoard(flipped);
    const int enemy = EvaluateSide(flipped, pc, slots[1]);
    return int16_t(own + TEMPO - enemy);
}
