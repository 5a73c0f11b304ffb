// The two breakdown tables of the "score" command.
#include "eval/eval.h"
#include "platform/platform.h"

namespace {

const char* const DASHES_59 = "-----------------------------------------------------------\n";
const char* const DASHES_66 = "------------------------------------------------------------------\n";

// Rows with a pawn cell and five dots.
struct PawnRow {
    const char* format;
    int slot;
};
const PawnRow PAWN_ROWS[] = {
    {"| Passed        |%6i|%6s|%6s|%6s|%6s|%6s|\n", 3},  {"| Isolated      |%6i|%6s|%6s|%6s|%6s|%6s|\n", 2},
    {"| Doubled       |%6i|%6s|%6s|%6s|%6s|%6s|\n", 4},  {"| Backward      |%6i|%6s|%6s|%6s|%6s|%6s|\n", 5},
    {"| Dispersion    |%6i|%6s|%6s|%6s|%6s|%6s|\n", 6},  {"| Distortion    |%6i|%6s|%6s|%6s|%6s|%6s|\n", 7},
    {"| pawnEnding    |%6i|%6s|%6s|%6s|%6s|%6s|\n", 8},  {"| kingSupport   |%6i|%6s|%6s|%6s|%6s|%6s|\n", 9},
    {"| EnemyKingTrop |%6i|%6s|%6s|%6s|%6s|%6s|\n", 10},
};

// Rows with a single value in the bishop or the rook column.
struct PieceRow {
    const char* format;
    bool rook;
    int slot;
};
const PieceRow PIECE_ROWS[] = {
    {"| openDiags     |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, 24},
    {"| colorWeakness |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, 25},
    {"| bishopPair    |%6s|%6s|%6i|%6s|%6s|%6s|\n", false, 26},
    {"| openFile      |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, 33},
    {"| semiopenFile  |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, 34},
    {"| 7th rank      |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, 35},
    {"| Tarrash Rule  |%6s|%6s|%6s|%6i|%6s|%6s|\n", true, 36},
};

// The table of one side.
void PrintSide(const char* title, const int16_t* s) {
    const char* d = ".";
    Out("\n%s\n", title);
    Out("%s", DASHES_59);
    Out("| Piece         |%6s|%6s|%6s|%6s|%6s|%6s|\n", "Pawn", "Knight", "Bishop", "Rook", "Queen", "King");
    Out("%s", DASHES_59);
    Out("| Material      |%6i|%6i|%6i|%6i|%6i|%6s|\n", s[0], s[12], s[18], s[27], s[37], d);
    Out("| PST           |%6i|%6i|%6i|%6i|%6i|%6i|\n", s[1], s[13], s[19], s[28], s[38], s[41]);
    Out("| Mobility      |%6s|%6i|%6i|%6i|%6i|%6s|\n", d, s[17], s[23], s[32], s[40], d);
    for (const PawnRow& r : PAWN_ROWS) Out(r.format, s[r.slot], d, d, d, d, d);
    Out("| Trapped       |%6s|%6i|%6i|%6i|%6s|%6s|\n", d, s[14], s[20], s[29], d, d);
    Out("| Adjustment    |%6s|%6i|%6s|%6i|%6s|%6s|\n", d, s[15], d, s[30], d, d);
    Out("| Outpost       |%6s|%6i|%6i|%6i|%6s|%6s|\n", d, s[16], s[22], s[31], d, d);
    for (const PieceRow& r : PIECE_ROWS) {
        if (r.rook)
            Out(r.format, d, d, d, s[r.slot], d, d);
        else
            Out(r.format, d, d, s[r.slot], d, d, d);
    }
    Out("| KingShield    |%6i|%6s|%6s|%6s|%6s|%6s|\n", s[11], d, d, d, d, d);
    Out("| KS AttCount   |%6s|%6s|%6s|%6s|%6s|%6s|%6i\n", d, d, d, d, d, d, s[42]);
    Out("| KS AttWeight  |%6s|%6s|%6s|%6s|%6s|%6s|%6i|\n", d, d, d, d, d, d, s[43]);
    Out("| King Safety   |%6s|%6s|%6s|%6s|%6s|%6i|\n", d, d, d, d, d, s[44]);
    Out("%s", DASHES_66);

    // Outposts (16, 22, 31) and the attack count and weight stay out of the totals.
    int16_t pawn = 0;
    for (int i = 0; i <= 11; i++) pawn = int16_t(pawn + s[i]);
    const int16_t knight = int16_t(s[12] + s[13] + s[14] + s[15] + s[17]);
    const int16_t bishop = int16_t(s[18] + s[19] + s[20] + s[23] + s[24] + s[25] + s[26]);
    const int16_t rook = int16_t(s[27] + s[28] + s[29] + s[30] + s[32] + s[33] + s[34] + s[35] + s[36]);
    const int16_t queen = int16_t(s[37] + s[38] + s[40]);
    const int16_t king = int16_t(s[41] + s[44]);
    const int16_t total = int16_t(pawn + knight + bishop + rook + queen + king);
    Out("| Total         |%6i|%6i|%6i|%6i|%6i|%6i|%6i|\n", pawn, knight, bishop, rook, queen, king, total);
    Out("%s", DASHES_66);
}

}  // namespace

// Prints the side to move's table, then the opponent's, then an empty line.
void PrintEvalBreakdown() {
    PrintSide("Side to move", evalBreakdown.slot[0]);
    PrintSide("Opponent", evalBreakdown.slot[1]);
    Out("\n");
}
