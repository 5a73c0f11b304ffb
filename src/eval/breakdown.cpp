// The two breakdown tables of the "score" command.
#include "eval/eval.h"
#include "platform/platform.h"

namespace {

// A row has 17 characters of label and 7 per cell, so six cells make 59 and seven make 66. A
// 16-bit value never needs more than 6 characters (-32768), which keeps the columns aligned.
const char* const DASHES_59 = "-----------------------------------------------------------\n";
const char* const DASHES_66 = "------------------------------------------------------------------\n";

// Rows with a pawn cell and five dots.
struct PawnRow {
    // Must hold one %6i followed by five %6s, because PrintSide passes the number first and then
    // five dots.
    const char* format;
    int slot;
};
const PawnRow PAWN_ROWS[] = {
    {"| Passed        |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_PASSED},
    {"| Isolated      |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_ISOLATED},
    {"| Doubled       |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_DOUBLED},
    {"| Backward      |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_BACKWARD},
    {"| Dispersion    |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_DISPERSION},
    {"| Distortion    |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_DISTORTION},
    {"| pawnEnding    |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_PAWN_ENDING},
    {"| kingSupport   |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_KING_SUPPORT},
    {"| EnemyKingTrop |%6i|%6s|%6s|%6s|%6s|%6s|\n", S_KING_TROPISM},
};

// Rows with a single value in the bishop or the rook column.
struct PieceRow {
    // The %6i must be the third cell when rook is false and the fourth when it is true; otherwise
    // Out would get a string where it expects a number.
    const char* format;
    // Chooses which of the two argument orders PrintSide uses for the row.
    bool rook;
    int slot;
};
// These rows only print. A term added here reaches the total only when it is also added to the
// bishop or rook sum in PrintSide.
const PieceRow PIECE_ROWS[] = {
    {"| openDiags     |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, S_OPEN_DIAGONALS},
    {"| colorWeakness |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, S_COLOR_WEAKNESS},
    {"| bishopPair    |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, S_BISHOP_PAIR},
    {"| openFile      |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, S_OPEN_FILE},
    {"| semiopenFile  |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, S_SEMIOPEN_FILE},
    {"| 7th rank      |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, S_SEVENTH_RANK},
    {"| Tarrash Rule  |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, S_TARRASCH},
};

// The table of one side.
void PrintSide(const char* title, const int16_t* s) {
    // Fills each cell that has no term for that piece.
    const char* d = ".";
    Out("\n%s\n", title);
    Out("%s", DASHES_59);
    Out("| Piece         |%6s|%6s|%6s|%6s|%6s|%6s|\n", "Pawn", "Knight", "Bishop", "Rook", "Queen", "King");
    Out("%s", DASHES_59);
    Out("| Material      |%6i|%6i|%6i|%6i|%6i|%6s|\n", s[S_PAWN_MATERIAL], s[S_KNIGHT_MATERIAL],
        s[S_BISHOP_MATERIAL], s[S_ROOK_MATERIAL], s[S_QUEEN_MATERIAL], d);
    Out("| PST           |%6i|%6i|%6i|%6i|%6i|%6i|\n", s[S_PAWN_PST], s[S_KNIGHT_PST], s[S_BISHOP_PST],
        s[S_ROOK_PST], s[S_QUEEN_PST], s[S_KING_PST]);
    Out("| Mobility      |%6s|%6i|%6i|%6i|%6i|%6s|\n", d, s[S_KNIGHT_MOBILITY], s[S_BISHOP_MOBILITY],
        s[S_ROOK_MOBILITY], s[S_QUEEN_MOBILITY], d);
    for (const PawnRow& r : PAWN_ROWS) Out(r.format, s[r.slot], d, d, d, d, d);
    Out("| Trapped       |%6s|%6i|%6i|%6i|%6s|%6s|\n", d, s[S_KNIGHT_TRAPPED], s[S_BISHOP_TRAPPED],
        s[S_ROOK_TRAPPED], d, d);
    Out("| Adjustment    |%6s|%6i|%6s|%6i|%6s|%6s|\n", d, s[S_KNIGHT_ADJUST], d, s[S_ROOK_ADJUST], d, d);
    Out("| Outpost       |%6s|%6i|%6i|%6i|%6s|%6s|\n", d, s[S_KNIGHT_OUTPOST], s[S_BISHOP_OUTPOST],
        s[S_ROOK_OUTPOST], d, d);
    for (const PieceRow& r : PIECE_ROWS) {
        if (r.rook)
            Out(r.format, d, d, d, s[r.slot], d, d);
        else
            Out(r.format, d, d, s[r.slot], d, d, d);
    }
    // Shown in the pawn column because the pawn total includes it; the king total does not.
    Out("| KingShield    |%6i|%6s|%6s|%6s|%6s|%6s|\n", s[S_KING_SHIELD], d, d, d, d, d);
    // The attack count and weight go into a seventh cell, which the heading lacks and the total
    // row uses for the grand total.
    Out("| KS AttCount   |%6s|%6s|%6s|%6s|%6s|%6s|%6i\n", d, d, d, d, d, d, s[S_ATTACK_COUNT]);
    Out("| KS AttWeight  |%6s|%6s|%6s|%6s|%6s|%6s|%6i|\n", d, d, d, d, d, d, s[S_ATTACK_WEIGHT]);
    Out("| King Safety   |%6s|%6s|%6s|%6s|%6s|%6i|\n", d, d, d, d, d, s[S_KING_SAFETY]);
    Out("%s", DASHES_66);

    // The outposts and the attack count and weight stay out of the totals.
    int16_t pawn = 0;
    // Sums by slot number, so every slot numbered from S_PAWN_MATERIAL to S_KING_SHIELD counts as
    // a pawn term. Reordering the slots or adding one inside that range changes this total,
    // whatever PAWN_ROWS prints.
    for (int i = S_PAWN_MATERIAL; i <= S_KING_SHIELD; i++) pawn = int16_t(pawn + s[i]);
    const int16_t knight = int16_t(s[S_KNIGHT_MATERIAL] + s[S_KNIGHT_PST] + s[S_KNIGHT_TRAPPED] +
                                   s[S_KNIGHT_ADJUST] + s[S_KNIGHT_MOBILITY]);
    // Includes the three PIECE_ROWS terms whose rook flag is false.
    const int16_t bishop =
        int16_t(s[S_BISHOP_MATERIAL] + s[S_BISHOP_PST] + s[S_BISHOP_TRAPPED] + s[S_BISHOP_MOBILITY] +
                s[S_OPEN_DIAGONALS] + s[S_COLOR_WEAKNESS] + s[S_BISHOP_PAIR]);
    // Includes the four PIECE_ROWS terms whose rook flag is true.
    const int16_t rook =
        int16_t(s[S_ROOK_MATERIAL] + s[S_ROOK_PST] + s[S_ROOK_TRAPPED] + s[S_ROOK_ADJUST] +
                s[S_ROOK_MOBILITY] + s[S_OPEN_FILE] + s[S_SEMIOPEN_FILE] + s[S_SEVENTH_RANK] + s[S_TARRASCH]);
    const int16_t queen = int16_t(s[S_QUEEN_MATERIAL] + s[S_QUEEN_PST] + s[S_QUEEN_MOBILITY]);
    const int16_t king = int16_t(s[S_KING_PST] + s[S_KING_SAFETY]);
    // Adds the six column totals, so a term left out of its column is missing here too.
    const int16_t total = int16_t(pawn + knight + bishop + rook + queen + king);
    Out("| Total         |%6i|%6i|%6i|%6i|%6i|%6i|%6i|\n", pawn, knight, bishop, rook, queen, king, total);
    Out("%s", DASHES_66);
}

}  // namespace

// Prints the side to move's table, then the opponent's, then an empty line.
void PrintEvalBreakdown() {
    // Prints evalBreakdown as it stands; nothing here evaluates a position, so the slots must be
    // filled before the call.
    PrintSide("Side to move", evalBreakdown.slot[0]);
    PrintSide("Opponent", evalBreakdown.slot[1]);
    Out("\n");
}
