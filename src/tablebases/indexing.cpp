// From a position to its table and its index inside it.
#include "board/keys.h"
#include "tablebases/indextables.h"
#include "tablebases/tbinternal.h"

// Turns a position's material into a table key and name, and a list of occupied squares into an
// index within that table. piecesOfType supplies the counts for both key and name. pieceIndex
// serves pawnless tables and pawnIndex those with pawns: each mirrors the squares into a standard
// orientation, then adds up the group numbers, each scaled by its factor. leadingPawnSlice has to
// run before pawnIndex, because it puts the leading pawn at squares[0] and gives the file slice
// whose norm and factor apply. The index functions rewrite squares in place.
uint64_t piecesOfType(const Position& pos, int colour, int type) {
    uint64_t own = uint32_t(colour) == pos.blackToMove ? pos.stm : Occupancy(pos) ^ pos.stm;
    uint64_t b0 = pos.typeBit0, b1 = pos.typeBit1, b2 = pos.typeBit2;
    uint64_t kind = ((type & 1) ? b0 : ~b0) & ((type & 2) ? b1 : ~b1) & ((type & 4) ? b2 : ~b2);
    uint64_t b = own & kind;
    return pos.blackToMove ? TurnSet(b) : b;
}

uint64_t materialKey(const Position& pos, int swap) {
    int a = swap ? 1 : 0, b = 1 - a;
    uint64_t key = 0;
    for (int t = PAWN; t <= KING; t++) {
        int na = PopCount(piecesOfType(pos, a, t)), nb = PopCount(piecesOfType(pos, b, t));
        // Each further copy of a piece has its own key; with one shared key, two rooks would
        // cancel under XOR and look like none.
        for (int i = 0; i < na; i++) key ^= keyPiece[8 + t][i];
        for (int i = 0; i < nb; i++) key ^= keyPiece[t][i];
    }
    return key;
}

// Equals materialKey of a position with one king a side and nothing else, for either value of
// swap.
uint64_t bareKingsKey() { return keyPiece[KING][0] ^ keyPiece[8 + KING][0]; }

void materialName(const Position& pos, int swap, char name[TB_NAME_SIZE]) {
    static const char letters[] = "QRBNP";
    static const int types[] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
    int n = 0;
    for (int side = 0; side < 2; side++) {
        int colour = side ^ (swap ? 1 : 0);
        if (side == 1) name[n++] = 'v';
        name[n++] = 'K';
        for (int i = 0; i < 5; i++)
            for (int c = PopCount(piecesOfType(pos, colour, types[i])); c > 0 && n < TB_NAME_SIZE - 2; c--)
                name[n++] = letters[i];
    }
    name[n] = '\0';
}

// Sum of the binomial terms of group squares[i .. i+t-1] among the squares before i.
static uint64_t groupIndex(uint8_t* squares, int i, int t, int minus) {
    for (int a = i; a < i + t; a++)
        for (int b = a + 1; b < i + t; b++)
            if (squares[a] > squares[b]) {
                uint8_t x = squares[a];
                squares[a] = squares[b];
                squares[b] = x;
            }
    uint64_t s = 0;
    for (int m = i; m < i + t; m++) {
        int j = 0;
        for (int l = 0; l < i; l++) j += squares[m] > squares[l];
        // Squares already taken are skipped, so the group is numbered among the free ones. With 0
        // and 10 taken, the group 5, 12 becomes 4, 10 and gives C(4,1) + C(10,2) = 4 + 45 = 49.
        s += uint64_t(tbIndex.binomialTable[m - i][squares[m] - j - minus]);
    }
    return s;
}

uint64_t pieceIndex(int num, int encType, const uint8_t* norm, uint8_t* squares, const int32_t* factor) {
    const IndexTables& T = tbIndex;
    // 1. The first man into the a1-d4 quarter.
    if (squares[0] & 4)
        for (int i = 0; i < num; i++) squares[i] ^= 7;
    if (squares[0] & 32)
        for (int i = 0; i < num; i++) squares[i] = TurnSquare(squares[i]);

    // 2. The first leading man off the diagonal below it.
    int i = 0;
    while (i < num && T.offDiagonal[squares[i]] == 0) i++;
    // Only a man of the leading group may decide the flip; the bound also keeps squares[i] inside
    // the list when every man is on the diagonal.
    if (i < (encType == 0 ? 3 : 2) && T.offDiagonal[squares[i]] > 0)
        for (int k = 0; k < num; k++) squares[k] = T.flipDiagonal[squares[k]];

    // 3. The leading group.
    uint64_t idx;
    if (encType == 0) {
        int p0 = squares[0], p1 = squares[1], p2 = squares[2];
        // a and b close the gaps left by earlier men: p1 has 63 squares left and p2 has 62, hence
        // 63 * 62 = 3906 per triangle square. The next case starts at 6 * 3906 = 23436.
        int a = p1 > p0, b = (p2 > p0) + (p2 > p1);
        if (T.offDiagonal[p0])
            idx = uint64_t(T.triangleIndex[p0]) * 3906 + uint64_t((p1 - a) * 62 + (p2 - b));
        else if (T.offDiagonal[p1])
            idx =
                23436 + uint64_t(T.diagIndex[p0]) * 1736 + uint64_t(T.lowerIndex[p1]) * 62 + uint64_t(p2 - b);
        else if (T.offDiagonal[p2])
            idx = 30380 + uint64_t(T.diagIndex[p0]) * 196 + uint64_t(T.diagIndex[p1] - a) * 28 +
                  uint64_t(T.lowerIndex[p2]);
        else
            idx = 31164 + uint64_t(T.diagIndex[p0]) * 42 + uint64_t(T.diagIndex[p1] - a) * 6 +
                  uint64_t(T.diagIndex[p2] - b);
        i = 3;
    } else {
        // Touching kings have no index: such a position is not in any table.
        int pair = T.kingPairIndex[T.triangleIndex[squares[0]]][squares[1]];
        // Callers must test for this value before decoding, since decodeValue accepts any index
        // when the stream holds a single value.
        if (pair < 0) return ~uint64_t(0);
        idx = uint64_t(pair);
        i = 2;
    }

    // 4. The other groups, each a combination of squares not yet taken.
    idx *= uint64_t(factor[0]);
    // norm is nonzero only at the first man of a group, so i must land exactly on group starts or
    // the loop would not advance.
    for (; i < num; i += norm[i]) idx += groupIndex(squares, i, norm[i], 0) * uint64_t(factor[i]);
    return idx;
}

// Brings the pawn nearest the edge to the front, the lowest rank first within a file, and returns
// its file folded onto 0..3.
int leadingPawnSlice(uint8_t* squares, int leadCount) {
    for (int i = 1; i < leadCount; i++)
        if (tbIndex.pawnFileIndex[squares[0]] > tbIndex.pawnFileIndex[squares[i]]) {
            uint8_t x = squares[0];
            squares[0] = squares[i];
            squares[i] = x;
        }
    return tbIndex.fileToFile[squares[0] & 7];
}

uint64_t pawnIndex(const uint8_t pawns[2], int num, const uint8_t* norm, uint8_t* squares,
                   const int32_t* factor) {
    const IndexTables& T = tbIndex;
    // 1. The leading pawn onto files a..d.
    if (squares[0] & 4)
        for (int i = 0; i < num; i++) squares[i] ^= 7;

    // 2. The other leading pawns by falling twist.
    int lead = pawns[0];
    for (int i = 1; i < lead; i++)
        for (int j = i + 1; j < lead; j++)
            if (T.pawnTwist[squares[i]] < T.pawnTwist[squares[j]]) {
                uint8_t x = squares[i];
                squares[i] = squares[j];
                squares[j] = x;
            }

    // 3. The leading pawns.
    int t = lead - 1;
    // The base counts the placements whose leading pawn comes earlier in the same file. For two
    // pawns on a3 and b2 it is 47, and b2 with twist 35 adds C(35,1), giving 82.
    uint64_t idx = uint64_t(T.pawnIndexBase[t][T.pawnFileIndex[squares[0]]]);
    for (int i = t; i > 0; i--) idx += uint64_t(T.binomialTable[t - i][T.pawnTwist[squares[i]]]);
    idx *= uint64_t(factor[0]);

    // 4. The other colour's pawns, on the 48 pawn squares.
    int i = lead;
    if (pawns[1] > 0) {
        // The 8 removes the first rank, where no pawn can stand, so a2 counts as 0.
        idx += groupIndex(squares, i, pawns[1], 8) * uint64_t(factor[i]);
        i += pawns[1];
    }

    // 5. The pieces.
    for (; i < num; i += norm[i]) idx += groupIndex(squares, i, norm[i], 0) * uint64_t(factor[i]);
    return idx;
}
