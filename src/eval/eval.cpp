// Static evaluation: one pass per side over the same code, tapered by the
// number of pieces left. The pass is a template so that the breakdown print
// is filled by exactly the terms the search uses, while the search's copy
// compiles the recording away.
#include "eval/eval.h"

#include "board/attacks.h"
#include "eval/tables.h"
#include "eval/weights.h"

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

// The pawn-structure results of one side that the pawn table caches.
struct PawnInfo {
    int score;
    uint64_t passed;  // in the side's view
    int count;
    int weakness;  // the colour term of a lone bishop on a light square
};

// Square helpers: the table index of a square (tables are written rank 8 first),
// its rank, and a pawn count limited to the small tables' last entry.
inline int Mirror(int sq) { return sq ^ 56; }
inline int Rank(int sq) { return sq >> 3; }
inline int Clamp8(int n) { return n < 8 ? n : 8; }
// The king's square; a missing king reads as h8 rather than as garbage.
inline int KingSquare(uint64_t king) { return Lsb(king | Bit(H8)); }

// A piece-square table indexed by the square itself.
constexpr std::array<int8_t, 64> BySquare(const int8_t (&t)[64]) {
    std::array<int8_t, 64> out{};
    for (int sq = 0; sq < 64; sq++) out[sq] = t[sq ^ 56];
    return out;
}
constexpr std::array<int8_t, 64> KNIGHT_SQ = BySquare(KNIGHT_PST), BISHOP_SQ = BySquare(BISHOP_PST),
                                 ROOK_SQ = BySquare(ROOK_PST), QUEEN_SQ = BySquare(QUEEN_PST);

// The king's value by the pieces left (at most 64 on a hand-made board) and its
// square: the two tables blended.
constexpr std::array<std::array<int16_t, 64>, 65> KING_TAPERED = [] {
    std::array<std::array<int16_t, 64>, 65> t{};
    for (int pc = 0; pc <= 64; pc++)
        for (int sq = 0; sq < 64; sq++)
            t[pc][sq] = int16_t((pc * KING_PST_A[sq ^ 56] + (TAPER_PIECES - pc) * KING_PST_B[sq ^ 56]) >>
                                TAPER_SHIFT);
    return t;
}();

// The squares from which own pawns count as near the enemy king on a square:
// below its zone, off the back ranks (pawns there attack nothing).
constexpr std::array<uint64_t, 64> PAWN_ATTACK_ZONE = [] {
    std::array<uint64_t, 64> t{};
    for (int sq = 0; sq < 64; sq++) t[sq] = DownAttacks(KING_ZONE[sq]) & ~(RANK_1 | RANK_8);
    return t;
}();

// The squares where a rook is shut in by its own uncastled king, by the king's square.
constexpr std::array<uint64_t, 64> ROOK_TRAP_SQUARES = [] {
    std::array<uint64_t, 64> t{};
    t[F1] = t[G1] = Bit(G1) | Bit(H1) | Bit(H2);
    t[B1] = t[C1] = Bit(A1) | Bit(B1) | Bit(A2);
    return t;
}();

// Pawn-structure terms of the own pawns (the cached part of a pass).
template <bool Record>
PawnInfo PawnStructure(uint64_t ownPawns, uint64_t enemyPawns, uint64_t ownSpan, int16_t* slot) {
    Score<Record> s{0, slot};
    PawnInfo info{0, 0, 0, 0};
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
    info.count = count;
    const int light = PopCount(ownPawns & LIGHT_SQUARES);
    const int dark = PopCount(ownPawns & ~LIGHT_SQUARES);
    info.weakness = COLOR_WEAKNESS * (dark - light);
    return info;
}

// The men of one pass and the pawn sets it reads, from the evaluated side's
// point of view (its pawns move up the board). The opponent's view is the
// side to move's turned upside down by byte swaps, so both passes run the
// same code without a flipped copy of the board.
struct View {
    uint64_t own, pawns, ownPawns, enemyPawns;
    uint64_t knights, bishops, rooks, queens;  // the evaluated side's
    uint64_t enemyPawnAttacks, ownSpan, enemySpan;
    int ownKing, enemyKing;
    int ownPawnCount, enemyPawnCount;
};

// What both passes share: the piece count and the board-wide conditions.
struct Shared {
    int pc;
    bool fewMen, pawnEnding, noQueens, onlyRooksAndPawns;
    const int16_t* kingTable;  // the king's tapered values by square at pc
};

// The terms of the side of v that need no pawn record: its pieces, its king
// and the pawns around the kings.
template <bool Record>
inline __attribute__((always_inline)) int PieceTerms(const View& v, const Shared& sh, int16_t* slot) {
    Score<Record> s{0, slot};
    Attack attack;

    const int pc = sh.pc;
    const uint64_t own = v.own;
    const uint64_t pawns = v.pawns;
    const uint64_t ownPawns = v.ownPawns;
    const uint64_t enemyPawns = v.enemyPawns;
    const int ownPawnCount = Clamp8(v.ownPawnCount);
    const bool enemyHasManyPawns = v.enemyPawnCount >= OUTPOST_MIN_ENEMY_PAWNS;
    const int ownKing = v.ownKing;
    const int enemyKing = v.enemyKing;
    const uint64_t enemyZone = KING_ZONE[enemyKing];
    const uint64_t enemyPawnAttacks = v.enemyPawnAttacks;
    const uint64_t ownSpan = v.ownSpan;
    // Outposts count against many enemy pawns only.
    const uint64_t outposts = enemyHasManyPawns ? OUTPOST_SQUARES & ownSpan & ~v.enemySpan : 0;
    const int rookMobility = pc <= ENDGAME_PIECES ? ROOK_MOBILITY_ENDGAME : ROOK_MOBILITY;
    const int queenMobility = pc <= ENDGAME_PIECES ? QUEEN_MOBILITY_ENDGAME : QUEEN_MOBILITY;
    // What a piece's attacks count on: squares without own men, safe from the enemy
    // pawns (mobility) and in the enemy king's zone (attack).
    const uint64_t safe = ~own & ~enemyPawnAttacks;
    const uint64_t zoneTargets = enemyZone & ~own;

    // Own pawns near either king. Pawns on the back ranks attack nothing.
    const int pawnAttackers = PopCount(ownPawns & PAWN_ATTACK_ZONE[enemyKing]);
    attack.weight += PAWN_ATTACK * pawnAttackers;
    attack.attackers += pawnAttackers;
    const int shield = SHIELD_CLOSE * PopCount(ownPawns & CLOSE_SHIELD[ownKing]) +
                       SHIELD_FAR * PopCount(ownPawns & FAR_SHIELD[ownKing]);
    if (shield) s.Add(S_KING_SHIELD, shield);

    // Knights.
    for (uint64_t b = v.knights; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_KNIGHT_MATERIAL, KNIGHT_VALUE);
        s.Add(S_KNIGHT_PST, KNIGHT_SQ[sq]);
        if (KNIGHT_TRAP[sq] & enemyPawns) s.Add(S_KNIGHT_TRAPPED, KNIGHT_TRAPPED);
        s.Add(S_KNIGHT_ADJUST, KNIGHT_PAWN_ADJUST[ownPawnCount]);
        if (outposts & Bit(sq)) s.Add(S_KNIGHT_OUTPOST, KNIGHT_OUTPOST_BONUS[sq]);
        const uint64_t attacked = knightAttacks[sq];
        s.Add(S_KNIGHT_MOBILITY, KNIGHT_MOBILITY * PopCount(attacked & safe) + KNIGHT_MOBILITY_OFFSET);
        attack.Add(KNIGHT_ATTACK, PopCount(attacked & zoneTargets));
    }

    // Bishops, then the pair.
    const uint64_t ownBishops = v.bishops;
    for (uint64_t b = ownBishops; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_BISHOP_MATERIAL, BISHOP_VALUE);
        s.Add(S_BISHOP_PST, BISHOP_SQ[sq]);
        if (BISHOP_TRAP[sq] & enemyPawns) s.Add(S_BISHOP_TRAPPED, BISHOP_TRAPPED);
        if ((LONG_DIAGONALS & Bit(sq)) && !(pawns & ~RANK_7 & DIAGONALS[sq]))
            s.Add(S_OPEN_DIAGONALS, OPEN_DIAGONAL);
        if (outposts & Bit(sq)) s.Add(S_BISHOP_OUTPOST, BISHOP_OUTPOST);
        const uint64_t attacked = BishopAttacks(sq, pawns);
        s.Add(S_BISHOP_MOBILITY, BISHOP_MOBILITY * PopCount(attacked & safe) + BISHOP_MOBILITY_OFFSET);
        attack.Add(BISHOP_ATTACK, PopCount(attacked & zoneTargets));
    }
    if (PopCount(ownBishops) == 2 && PopCount(ownBishops & LIGHT_SQUARES) == 1)
        s.Add(S_BISHOP_PAIR, BISHOP_PAIR);

    // Rooks. The seventh rank counts with the enemy king on the eighth.
    const uint64_t seventh = Rank(enemyKing) == 7 ? RANK_7 : 0;
    const uint64_t trapSquares = ROOK_TRAP_SQUARES[ownKing];
    // A rook outpost counts while some file has no own pawn.
    const uint64_t rookOutposts = (outposts & v.rooks) && FilesOf(ownPawns) != 0xFF ? outposts : 0;
    for (uint64_t b = v.rooks; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_ROOK_MATERIAL, ROOK_VALUE);
        s.Add(S_ROOK_ADJUST, ROOK_PAWN_ADJUST[ownPawnCount]);
        s.Add(S_ROOK_PST, ROOK_SQ[sq]);
        if (!pawns) continue;
        if (trapSquares & Bit(sq)) s.Add(S_ROOK_TRAPPED, ROOK_TRAPPED);
        if (rookOutposts & Bit(sq)) s.Add(S_ROOK_OUTPOST, ROOK_OUTPOST);
        const uint64_t file = FileMask(sq);
        if (!(pawns & file))
            s.Add(S_OPEN_FILE, OPEN_FILE);
        else if (!(ownPawns & file))
            s.Add(S_SEMIOPEN_FILE, SEMIOPEN_FILE);
        if (seventh & Bit(sq)) s.Add(S_SEVENTH_RANK, SEVENTH_RANK);
        const uint64_t attacked = RookAttacks(sq, pawns);
        const int m = PopCount(attacked & safe) - ROOK_MOBILITY_CENTRE;
        s.Add(S_ROOK_MOBILITY, rookMobility * m);
        attack.Add(ROOK_ATTACK, PopCount(attacked & zoneTargets));
    }

    // Queens.
    for (uint64_t b = v.queens; b; b &= b - 1) {
        const int sq = Lsb(b);
        s.Add(S_QUEEN_MATERIAL, (seventh & Bit(sq)) ? QUEEN_ON_SEVENTH_VALUE : QUEEN_VALUE);
        s.Add(S_QUEEN_PST, QUEEN_SQ[sq]);
        const uint64_t attacked = QueenAttacks(sq, pawns);
        const int m = PopCount(attacked & safe) - QUEEN_MOBILITY_CENTRE;
        s.Add(S_QUEEN_MOBILITY, queenMobility * m);
        attack.Add(QUEEN_ATTACK, PopCount(attacked & zoneTargets));
    }

    // The king, tapered between the two tables by the pieces left.
    s.Add(S_KING_PST, sh.kingTable[ownKing]);

    // King safety. The weight can pass the table's end with many pieces
    // around the king; the table is flat there, so it is held at its last entry.
    if (pc >= KING_SAFETY_MIN_PIECES) {
        const int w = attack.weight < MAX_ATTACK_WEIGHT ? attack.weight : MAX_ATTACK_WEIGHT;
        s.Add(S_KING_SAFETY, KING_SAFETY[w] + SHIELD_CLOSE * PopCount(pawns & CLOSE_SHIELD[ownKing]) +
                                 SHIELD_FAR * PopCount(pawns & FAR_SHIELD[ownKing]));
    }
    if constexpr (Record) {
        slot[S_ATTACK_COUNT] = int16_t(attack.attackers);
        slot[S_ATTACK_WEIGHT] = int16_t(attack.weight);
    }
    return s.total;
}

// The terms of the side of v that read its pawn record: the pawn structure,
// the pawn ending, passed pawns with few men left, the lone bishop's colour
// and passed pawns below a rook.
template <bool Record>
inline __attribute__((always_inline)) int PawnTerms(const View& v, const Shared& sh, const PawnInfo& pawn,
                                                    int16_t* slot) {
    Score<Record> s{0, slot};
    s.total += pawn.score;  // its terms are in the slots already

    if (sh.pawnEnding) s.Add(S_PAWN_ENDING, PAWN_ENDING_BONUS[Clamp8(pawn.count)]);

    if (sh.fewMen) {
        if (pawn.passed & KING_ZONE[v.ownKing]) s.Add(S_KING_SUPPORT, KING_SUPPORT);
        if (sh.noQueens) {
            int tropism = 0;
            for (uint64_t b = pawn.passed; b; b &= b - 1) {
                const int sq = Lsb(b);
                tropism += DISTANCE[sq][v.enemyKing] * PASSED_DISTANCE_WEIGHT[Rank(sq)];
            }
            if (tropism) s.Add(S_KING_TROPISM, tropism);
        }
    }

    if (PopCount(v.bishops) == 1) {
        const int weakness = (v.bishops & LIGHT_SQUARES) ? pawn.weakness : -pawn.weakness;
        if (weakness) s.Add(S_COLOR_WEAKNESS, weakness);
    }

    // Rooks behind their passed pawns, with rooks and pawns alone.
    if (sh.onlyRooksAndPawns && pawn.passed) {
        for (uint64_t b = v.rooks; b; b &= b - 1) {
            const int sq = Lsb(b);
            const int behind = PopCount(pawn.passed & FileMask(sq) & (Bit(sq) - 1));
            if (behind) s.Add(S_TARRASCH, TARRASCH * behind);
        }
    }
    return s.total;
}

// The pawn record holds both sides' results in White's view ([0] White's,
// [1] Black's) and is found by the pawn key without its side term, so that
// one record serves a placing of the pawns with either side to move: a move
// that leaves the pawns finds the record its parent read (a record for each
// side to move measured slower). The two functions below are the only
// places that turn the side to move's results and the opponent's into the
// record and back; white is the view of White's pass.
inline PawnEntry ToRecord(const View& white, bool black, const PawnInfo& own, const PawnInfo& enemy) {
    const PawnInfo& w = black ? enemy : own;
    const PawnInfo& b = black ? own : enemy;
    return PawnEntry{white.ownPawns,
                     white.enemyPawns,
                     w.passed | TurnSet(b.passed),
                     {int16_t(w.score), int16_t(b.score)},
                     {uint8_t(w.count), uint8_t(b.count)},
                     {int8_t(w.weakness), int8_t(b.weakness)}};
}
inline void FromRecord(const PawnEntry& e, bool black, PawnInfo& own, PawnInfo& enemy) {
    const PawnInfo w{e.score[0], e.passed & e.whitePawns, e.count[0], e.weakness[0]};
    const PawnInfo b{e.score[1], TurnSet(e.passed & e.blackPawns), e.count[1], e.weakness[1]};
    own = black ? b : w;
    enemy = black ? w : b;
}

// Own pass minus the opponent's pass, plus the move bonus.
template <bool Record>
int16_t EvaluateBoth(const Position& p, EvalCache& cache) {
    if constexpr (Record) evalBreakdown = EvalBreakdown{};
    const bool black = p.blackToMove & 1;
    const uint64_t recordKey = PawnRecordKey(p);

    const uint64_t occ = Occupancy(p);
    const uint64_t own = p.stm;
    const uint64_t enemy = occ ^ own;
    const uint64_t pawns = Pawns(p);
    const uint64_t kings = Kings(p);
    const uint64_t rooks = Rooks(p);
    const uint64_t queens = Queens(p);
    Shared sh;
    // Knights, bishops, rooks and queens: the codes with exactly one of bits 1 and 2.
    sh.pc = PopCount(p.typeBit1 ^ p.typeBit2);
    sh.fewMen = PopCount(occ) <= FEW_MEN;
    sh.pawnEnding = !(occ & ~(pawns | kings));
    sh.noQueens = !queens;
    sh.onlyRooksAndPawns = !(occ & ~(pawns | kings | rooks));
    sh.kingTable = KING_TAPERED[sh.pc].data();

    View v;
    v.own = own;
    v.pawns = pawns;
    v.ownPawns = pawns & own;
    v.enemyPawns = pawns & enemy;
    v.knights = Knights(p) & own;
    v.bishops = Bishops(p) & own;
    v.rooks = rooks & own;
    v.queens = queens & own;
    v.enemyPawnAttacks = DownAttacks(v.enemyPawns);
    v.ownSpan = UpAttacks(FillUp(v.ownPawns));
    v.enemySpan = DownAttacks(FillDown(v.enemyPawns));
    v.ownKing = KingSquare(kings & own);
    v.enemyKing = KingSquare(kings & enemy);
    v.ownPawnCount = PopCount(v.ownPawns);
    v.enemyPawnCount = PopCount(v.enemyPawns);

    // The pieces first: the pawn record has loaded by the time it is read.
    const int ownPieces = PieceTerms<Record>(v, sh, evalBreakdown.slot[0]);

    // The opponent's view: every set turned, the spans exchanged.
    View w;
    w.own = TurnSet(enemy);
    w.pawns = TurnSet(pawns);
    w.ownPawns = TurnSet(v.enemyPawns);
    w.enemyPawns = TurnSet(v.ownPawns);
    w.knights = TurnSet(Knights(p) & enemy);
    w.bishops = TurnSet(Bishops(p) & enemy);
    w.rooks = TurnSet(rooks & enemy);
    w.queens = TurnSet(queens & enemy);
    w.enemyPawnAttacks = TurnSet(UpAttacks(v.ownPawns));
    w.ownSpan = TurnSet(v.enemySpan);
    w.enemySpan = TurnSet(v.ownSpan);
    w.ownKing = KingSquare(TurnSet(kings & enemy));
    w.enemyKing = KingSquare(TurnSet(kings & own));
    w.ownPawnCount = v.enemyPawnCount;
    w.enemyPawnCount = v.ownPawnCount;
    const int enemyPieces = PieceTerms<Record>(w, sh, evalBreakdown.slot[1]);

    // Pawn structure of both sides, from the pawn table when it has it. The
    // breakdown always computes it, so that it can show every term.
    const View& white = black ? w : v;
    PawnInfo ownPawn, enemyPawn;
    const PawnEntry* e = Record ? nullptr : ProbePawn(cache, recordKey, white.ownPawns, white.enemyPawns);
    if (e) {
        FromRecord(*e, black, ownPawn, enemyPawn);
    } else {
        ownPawn = PawnStructure<Record>(v.ownPawns, v.enemyPawns, v.ownSpan, evalBreakdown.slot[0]);
        enemyPawn = PawnStructure<Record>(w.ownPawns, w.enemyPawns, w.ownSpan, evalBreakdown.slot[1]);
        StorePawn(cache, recordKey, ToRecord(white, black, ownPawn, enemyPawn));
    }
    const int ownScore = ownPieces + PawnTerms<Record>(v, sh, ownPawn, evalBreakdown.slot[0]);
    const int enemyScore = enemyPieces + PawnTerms<Record>(w, sh, enemyPawn, evalBreakdown.slot[1]);
    return int16_t(ownScore + TEMPO - enemyScore);
}

}  // namespace

// Score of p for the side to move.
int16_t Evaluate(const Position& p, EvalCache& cache) {
    // The same men, seen before: their score. A zeroed record (no men) never matches a board.
    ScoreEntry* e = cache.scores ? ScoreSlot(cache, p.key) : nullptr;
    PrefetchPawn(cache, PawnRecordKey(p));
    if (e && e->stm == p.stm && e->typeBit0 == p.typeBit0 && e->typeBit1 == p.typeBit1 &&
        e->typeBit2 == p.typeBit2 && Occupancy(p))
        return e->score;
    const int16_t score = EvaluateBoth<false>(p, cache);
    if (e) *e = ScoreEntry{p.stm, p.typeBit0, p.typeBit1, p.typeBit2, score};
    return score;
}

// The same score, with every term written into evalBreakdown.
int16_t EvaluateWithBreakdown(const Position& p, EvalCache& cache) { return EvaluateBoth<true>(p, cache); }
