/*
 * Builds the tables that turn a square, and for sliders an occupancy, into a set of squares.
 * InitAttacks fills all that the build's lookups use and must run before the first lookup. Slider
 * entries come from Walk, a slow ray walk repeated for every subset of a square's mask, while
 * king, knight and pawn sets come from Steps. Bishops and rooks share one array per lookup kind,
 * so each fill returns the place where the next may start. The PEXT fill reads the masks that the
 * magic fill stores and has to follow it.
 */
#include "board/attacks.h"

#include "board/position.h"

// The attacks pointers stay null until FillSliders points them into attackTable.
Magic bishopMagics[64];
Magic rookMagics[64];
uint64_t kingAttacks[64];
uint64_t knightAttacks[64];
uint64_t pawnAttacksUp[64];
uint64_t pawnAttacksDown[64];
uint64_t upDiagonals[64];
// Squares strictly between two squares on one rank, file or diagonal; empty for neighbours,
// unaligned pairs and a square paired with itself.
uint64_t between[64][64];
uint64_t epCapturers[8];

// Bishop sub-tables for squares 0..63, then rook sub-tables.
static uint64_t attackTable[5248 + 102400];

// Defined in every build but filled only when CORV_PEXT_LOOKUPS is 1; otherwise the masks and
// pointers stay zero.
PextSlider bishopPext[64];
PextSlider rookPext[64];
#if CORV_PEXT_LOOKUPS
// The PEXT-ordered sub-tables, in the same order and sizes.
static uint64_t pextTable[5248 + 102400];
#endif

// Multipliers found once by scripts/find_magics.cpp; each maps every occupancy
// subset of its mask to a slot that holds only the right attack set.
static const uint64_t BISHOP_MAGIC[64] = {
    0x10102002004A1420ULL, 0x8020040400584008ULL, 0x10510800811201C8ULL, 0x5204042080000088ULL,
    0x2204106880000002ULL, 0x1401042004000000ULL, 0x0400880410042004ULL, 0x0028208200A02020ULL,
    0x1500241990010E00ULL, 0x8001200182020A40ULL, 0x40004101030B0000ULL, 0x8002041042000100ULL,
    0x4010011041020038ULL, 0x0000010421044000ULL, 0x1500210808020A00ULL, 0x8000088400880520ULL,
    0x0405004010040100ULL, 0x1005823210040108ULL, 0x2708008102040011ULL, 0x4048200404009100ULL,
    0x0018104101400024ULL, 0x0003000601190101ULL, 0x8004803108491000ULL, 0x8014241200820800ULL,
    0x0006E080100C3040ULL, 0x0501044A11041800ULL, 0x9020300008004045ULL, 0x0894080000220040ULL,
    0x1001010083104000ULL, 0x5004030040900080ULL, 0x000400422C012400ULL, 0x0002128698404812ULL,
    0x1010108404900440ULL, 0x0928021182084100ULL, 0x2006080409020024ULL, 0x1010202020180080ULL,
    0xA010008200202200ULL, 0x2098015100019004ULL, 0x0002041440810811ULL, 0x802A02020000B098ULL,
    0x0009015090004060ULL, 0x4000821082081001ULL, 0x0100210040420800ULL, 0x0800004010488A00ULL,
    0x2000081104004040ULL, 0x4C8E029015000082ULL, 0x0420340322224842ULL, 0x1298260043400210ULL,
    0x0000822802400008ULL, 0x00008A0101600000ULL, 0x3040003412080021ULL, 0x3040290220884800ULL,
    0x4A1500401041004AULL, 0x8010200282020781ULL, 0x0020203142209091ULL, 0x0070300600902110ULL,
    0x0040808800B62048ULL, 0x0000810400C44420ULL, 0x00080400440C0441ULL, 0x8340080020840411ULL,
    0x0000000104208200ULL, 0x0000800810D00080ULL, 0x0400530411080200ULL, 0x4040702400932244ULL,
};
// Each multiplier fits only its own square's mask and shift. FillSliders stores entries without
// looking for collisions, so a change to the masks or the square order needs a new search.
static const uint64_t ROOK_MAGIC[64] = {
    0x1080004008801020ULL, 0x0840092002C03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000A001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021D00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000A0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000A00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040A00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xC100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000A0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040A00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04C1002414824001ULL, 0x020020000B001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084C0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};

// Rows are a file step and a rank step; Walk reads exactly four of them.
static const int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
static const int BISHOP_DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// Squares reached from sq along the four directions, up to and including the
// first occupied square; without the edge square of each line when edgeless.
static uint64_t Walk(int sq, uint64_t occ, const int (*dirs)[2], bool edgeless) {
    uint64_t result = 0;
    for (int d = 0; d < 4; d++) {
        // The walk starts one step away, so a man on sq itself never matters.
        int f = sq % 8 + dirs[d][0], r = sq / 8 + dirs[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            int nf = f + dirs[d][0], nr = r + dirs[d][1];
            // A man on the last square of a ray hides nothing behind it, so leaving that square
            // out halves the table. The test follows the ray, not the board's rim: a rook on a1
            // keeps a2 to a7 and b1 to g1, 12 squares.
            if (edgeless && (nf < 0 || nf > 7 || nr < 0 || nr > 7)) break;
            result |= Bit(r * 8 + f);
            // The blocker is added before the stop, whichever side owns it.
            if (occ & Bit(r * 8 + f)) break;
            f = nf, r = nr;
        }
    }
    return result;
}

// Needs no table, so it works before InitAttacks, which itself uses it to fill between.
uint64_t SlowBishopAttacks(int sq, uint64_t occ) { return Walk(sq, occ, BISHOP_DIRS, false); }
uint64_t SlowRookAttacks(int sq, uint64_t occ) { return Walk(sq, occ, ROOK_DIRS, false); }

// Fills the sub-table of every square of one line type, starting at next.
static uint64_t* FillSliders(Magic* magics, const uint64_t* multipliers, const int (*dirs)[2],
                             uint64_t* next) {
    for (int sq = 0; sq < 64; sq++) {
        Magic& m = magics[sq];
        m.mask = Walk(sq, 0, dirs, true);
        m.magic = multipliers[sq];
        // Keeps as many top bits of the product as the mask has squares: 12 for a rook on a1 gives
        // shift 52 and 4096 slots.
        m.shift = uint32_t(64 - PopCount(m.mask));
        m.attacks = next;
        uint64_t sub = 0;
        do {
            next[((sub & m.mask) * m.magic) >> m.shift] = Walk(sq, sub, dirs, false);
            // Steps through the subsets in rising order and returns to 0 after the full mask,
            // which ends the loop. A mask of binary 101 gives 000, 001, 100, 101, then 000.
            sub = (sub - m.mask) & m.mask;
        } while (sub);
        next += 1ULL << (64 - m.shift);
    }
    return next;
}

#if CORV_PEXT_LOOKUPS
// Fills the PEXT-ordered sub-table of every square of one line type from its
// magic entry, starting at next.
static uint64_t* FillPext(PextSlider* sliders, const Magic* magics, const int (*dirs)[2], uint64_t* next) {
    for (int sq = 0; sq < 64; sq++) {
        sliders[sq].mask = magics[sq].mask;
        sliders[sq].attacks = next;
        uint64_t sub = 0;
        do {
            // PEXT packs the mask's bits together, so each subset has its own slot and no
            // multiplier is needed.
            next[_pext_u64(sub, magics[sq].mask)] = Walk(sq, sub, dirs, false);
            sub = (sub - magics[sq].mask) & magics[sq].mask;
        } while (sub);
        next += 1ULL << PopCount(magics[sq].mask);
    }
    return next;
}
#endif

// Squares at the given file and rank offsets from sq that exist.
static uint64_t Steps(int sq, const int (*steps)[2], int n) {
    uint64_t result = 0;
    for (int i = 0; i < n; i++) {
        // File and rank are tested separately, because adding to the square number would wrap: one
        // file right of h4 (31) would become a5 (32).
        int f = sq % 8 + steps[i][0], r = sq / 8 + steps[i][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8) result |= Bit(r * 8 + f);
    }
    return result;
}

void InitAttacks() {
    uint64_t* next = FillSliders(bishopMagics, BISHOP_MAGIC, BISHOP_DIRS, attackTable);
    // Rooks start where the bishops' 5248 entries end.
    FillSliders(rookMagics, ROOK_MAGIC, ROOK_DIRS, next);
#if CORV_PEXT_LOOKUPS
    // The inner call runs first and hands the rooks their start; both read masks set by the two
    // fills above.
    FillPext(rookPext, rookMagics, ROOK_DIRS, FillPext(bishopPext, bishopMagics, BISHOP_DIRS, pextTable));
#endif

    // Rows 3 and 4, the two sideways steps, are also used for epCapturers below, so their position
    // matters.
    static const int KING[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static const int KNIGHT[8][2] = {{-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2}};
    static const int UP[2][2] = {{-1, 1}, {1, 1}};
    static const int DOWN[2][2] = {{-1, -1}, {1, -1}};
    for (int sq = 0; sq < 64; sq++) {
        kingAttacks[sq] = Steps(sq, KING, 8);
        knightAttacks[sq] = Steps(sq, KNIGHT, 8);
        // No pawn of either side stands on its own back rank, nor on the last rank.
        pawnAttacksUp[sq] = sq >= A2 && sq < A8 ? Steps(sq, UP, 2) : 0;
        // Read backwards, these are the squares an own pawn attacks sq from: e3 gets d2 and f2.
        // Rank 2 stays empty since such a pawn would stand on rank 1.
        pawnAttacksDown[sq] = sq >= A3 ? Steps(sq, DOWN, 2) : 0;
        upDiagonals[sq] = Steps(sq, UP, 2);
    }
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            between[a][b] = 0;
            if (a == b) continue;
            // With each end blocking the other's ray, the two sets meet only on the squares in
            // between: a1 and d1 leave b1 and c1.
            if (SlowRookAttacks(a, 0) & Bit(b))
                between[a][b] = SlowRookAttacks(a, Bit(b)) & SlowRookAttacks(b, Bit(a));
            else if (SlowBishopAttacks(a, 0) & Bit(b))
                between[a][b] = SlowBishopAttacks(a, Bit(b)) & SlowBishopAttacks(b, Bit(a));
        }
    }
    // The squares beside the pawn that just advanced two ranks, where an en passant capturer
    // stands: file 0 gives b5 alone, file 4 gives d5 and f5.
    for (int f = 0; f < 8; f++) epCapturers[f] = Steps(A5 + f, KING + 3, 2);
}
