// The reference evaluation: two passes over the same code, the second on a
// flipped copy, with no caches, each term written as plainly as its rule
// reads. The tests hold the engine's evaluation to it term by term. It
// changes when the evaluation's behaviour changes, never for speed, and it
// does not copy the engine's code (a copy would share its faults).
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

// Pressure of the own men on the enemy king zone: the weight, which indexes
// the king-safety table, and the own men that add to it ("KS AttCount").
struct Attack {
    int weight = 0;
    int attackers = 0;
};

// A man with targets in the enemy king zone adds perTarget for each and
// counts once as an attacker.
void AddAttacker(Attack& a, int perTarget, int targets) {
    if (targets == 0) return;
    a.weight += perTarget * targets;
    a.attackers++;
}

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

// Whether set holds a pawn on (file, rank); off the board never.
bool PawnOn(uint64_t set, int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 && (set & Bit(8 * rank + file));
}

// Whether set holds a pawn on file at a rank from lo to hi (inclusive).
bool PawnOnFile(uint64_t set, int file, int lo, int hi) {
    for (int r = lo; r <= hi; r++)
        if (PawnOn(set, file, r)) return true;
    return false;
}

// Pawn-structure terms of the own pawns (the cached part of a pass), square
// by square as the rules read; own pawns move up, enemy pawns down.
PawnInfo PawnStructure(uint64_t ownPawns, uint64_t enemyPawns, int16_t* slot) {
    Score s{0, slot};
    PawnInfo info{0, 0, 0};
    int count = 0, pawnCount = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (!(ownPawns & Bit(sq))) continue;
        const int f = sq % 8, r = sq / 8;
        pawnCount++;
        s.Add(S_PAWN_MATERIAL, PAWN_VALUE);
        s.Add(S_PAWN_PST, PAWN_PST[Mirror(sq)]);
        // Passed: no enemy pawn ahead on this or a neighbouring file, up to
        // the seventh rank; every pawn on the seventh is.
        bool blocked = false;
        for (int df = -1; df <= 1; df++) blocked |= PawnOnFile(enemyPawns, f + df, r + 1, 6);
        if (!blocked || r == 6) {
            s.Add(S_PASSED, PASSED_BONUS[r]);
            info.passed |= Bit(sq);
        }
        const bool isolated = !PawnOnFile(ownPawns, f - 1, 0, 7) && !PawnOnFile(ownPawns, f + 1, 0, 7);
        if (isolated) s.Add(S_ISOLATED, ISOLATED_PAWN);
        int n = 0;
        for (int rr = r; rr < 8; rr++) n += PawnOn(ownPawns, f, rr);
        if (n > 1) s.Add(S_DOUBLED, DOUBLED_PAWN * n);
        if (!(isolated && n > 1)) count++;
    }
    if (ownPawns) {
        // Backward: on rank 2 or 3, no enemy pawn ahead on the file, the stop
        // square hit by an enemy pawn and no own pawn behind it on a
        // neighbouring file to defend it now or after advancing.
        int backward = 0;
        for (int r = 1; r <= 2; r++) {
            for (int f = 0; f < 8; f++) {
                if (!PawnOn(ownPawns, f, r) || PawnOnFile(enemyPawns, f, r + 1, 7)) continue;
                const bool hit = PawnOn(enemyPawns, f - 1, r + 2) || PawnOn(enemyPawns, f + 1, r + 2);
                const bool covered = PawnOnFile(ownPawns, f - 1, 0, r) || PawnOnFile(ownPawns, f + 1, 0, r);
                backward += hit && !covered;
            }
        }
        if (backward) s.Add(S_BACKWARD, BACKWARD_PAWN * backward);

        // Dispersion: with each file filled down from its highest own pawn,
        // the neighbouring squares of a rank of which exactly one is filled.
        int edges = 0;
        for (int r = 0; r < 8; r++)
            for (int f = 1; f < 8; f++)
                edges += PawnOnFile(ownPawns, f - 1, r, 7) != PawnOnFile(ownPawns, f, r, 7);
        s.Add(S_DISPERSION, DISPERSION * edges);

        // Distortion: the groups of neighbouring files with own pawns.
        int islands = 0;
        for (int f = 0; f < 8; f++)
            islands += PawnOnFile(ownPawns, f, 0, 7) && (f == 0 || !PawnOnFile(ownPawns, f - 1, 0, 7));
        const int d = ISLAND_WEIGHT * islands * islands - pawnCount;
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
    const PawnInfo pawn = PawnStructure(ownPawns, enemyPawns, slot);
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
        AddAttacker(attack, KNIGHT_ATTACK, PopCount(targets & enemyZone));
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
        AddAttacker(attack, BISHOP_ATTACK, PopCount(targets & enemyZone));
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
        AddAttacker(attack, ROOK_ATTACK, PopCount(targets & enemyZone));
    }

    // 8. Queens.
    for (uint64_t b = Queens(p) & own; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_QUEEN_MATERIAL, Rank(sq) == 6 && Rank(enemyKing) == 7 ? QUEEN_ON_SEVENTH_VALUE : QUEEN_VALUE);
        s.Add(S_QUEEN_PST, QUEEN_PST[Mirror(sq)]);
        const uint64_t targets = QueenAttacks(sq, pawns) & notOwn;
        const int m = PopCount(targets & ~enemyPawnAttacks) - QUEEN_MOBILITY_CENTRE;
        s.Add(S_QUEEN_MOBILITY, (pc <= ENDGAME_PIECES ? QUEEN_MOBILITY_ENDGAME : QUEEN_MOBILITY) * m);
        AddAttacker(attack, QUEEN_ATTACK, PopCount(targets & enemyZone));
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
