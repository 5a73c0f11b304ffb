// The printed breakdown: its exact layout, and the rule that ties the printed
// tables to the score.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "eval_fixture.h"

namespace {

// The text comes from whatever the global evalBreakdown holds at that moment, so a caller must
// first fill it, either through EvaluateWithBreakdown or by writing the slots directly.
std::string PrintedBreakdown() {
    testing::internal::CaptureStdout();
    PrintEvalBreakdown();
    return testing::internal::GetCapturedStdout();
}

// The values of the K+P position worked out in eval_test.cpp.
TEST_F(EvalTest, PrintIsByteExact) {
    // The raw string starts with a line break right after its opening bracket and ends with an
    // empty line, and both belong to the expected output. The KS AttCount row has no closing bar,
    // unlike the KS AttWeight row below it.
    const char* expected = R"(
Side to move
-----------------------------------------------------------
| Piece         |  Pawn|Knight|Bishop|  Rook| Queen|  King|
-----------------------------------------------------------
| Material      |   500|     0|     0|     0|     0|     .|
| PST           |    -5|     0|     0|     0|     0|    -5|
| Mobility      |     .|     0|     0|     0|     0|     .|
| Passed        |    45|     .|     .|     .|     .|     .|
| Isolated      |   -30|     .|     .|     .|     .|     .|
| Doubled       |   -50|     .|     .|     .|     .|     .|
| Backward      |     0|     .|     .|     .|     .|     .|
| Dispersion    |    -8|     .|     .|     .|     .|     .|
| Distortion    |    -7|     .|     .|     .|     .|     .|
| pawnEnding    |   200|     .|     .|     .|     .|     .|
| kingSupport   |     0|     .|     .|     .|     .|     .|
| EnemyKingTrop |    84|     .|     .|     .|     .|     .|
| Trapped       |     .|     0|     0|     0|     .|     .|
| Adjustment    |     .|     0|     .|     0|     .|     .|
| Outpost       |     .|     0|     0|     0|     .|     .|
| openDiags     |     .|     .|     0|     .|     .|     .|
| colorWeakness |     .|     .|     0|     .|     .|     .|
| bishopPair    |     .|     .|     0|     .|     .|     .|
| openFile      |     .|     .|     .|     0|     .|     .|
| semiopenFile  |     .|     .|     .|     0|     .|     .|
| 7th rank      |     .|     .|     .|     0|     .|     .|
| Tarrash Rule  |     .|     .|     .|     0|     .|     .|
| KingShield    |     0|     .|     .|     .|     .|     .|
| KS AttCount   |     .|     .|     .|     .|     .|     .|     0
| KS AttWeight  |     .|     .|     .|     .|     .|     .|     0|
| King Safety   |     .|     .|     .|     .|     .|     0|
------------------------------------------------------------------
| Total         |   729|     0|     0|     0|     0|    -5|   724|
------------------------------------------------------------------

Opponent
-----------------------------------------------------------
| Piece         |  Pawn|Knight|Bishop|  Rook| Queen|  King|
-----------------------------------------------------------
| Material      |   100|     0|     0|     0|     0|     .|
| PST           |     5|     0|     0|     0|     0|    -5|
| Mobility      |     .|     0|     0|     0|     0|     .|
| Passed        |     5|     .|     .|     .|     .|     .|
| Isolated      |   -10|     .|     .|     .|     .|     .|
| Doubled       |     0|     .|     .|     .|     .|     .|
| Backward      |     0|     .|     .|     .|     .|     .|
| Dispersion    |    -2|     .|     .|     .|     .|     .|
| Distortion    |    -2|     .|     .|     .|     .|     .|
| pawnEnding    |     0|     .|     .|     .|     .|     .|
| kingSupport   |    15|     .|     .|     .|     .|     .|
| EnemyKingTrop |    12|     .|     .|     .|     .|     .|
| Trapped       |     .|     0|     0|     0|     .|     .|
| Adjustment    |     .|     0|     .|     0|     .|     .|
| Outpost       |     .|     0|     0|     0|     .|     .|
| openDiags     |     .|     .|     0|     .|     .|     .|
| colorWeakness |     .|     .|     0|     .|     .|     .|
| bishopPair    |     .|     .|     0|     .|     .|     .|
| openFile      |     .|     .|     .|     0|     .|     .|
| semiopenFile  |     .|     .|     .|     0|     .|     .|
| 7th rank      |     .|     .|     .|     0|     .|     .|
| Tarrash Rule  |     .|     .|     .|     0|     .|     .|
| KingShield    |     8|     .|     .|     .|     .|     .|
| KS AttCount   |     .|     .|     .|     .|     .|     .|     0
| KS AttWeight  |     .|     .|     .|     .|     .|     .|     0|
| King Safety   |     .|     .|     .|     .|     .|     0|
------------------------------------------------------------------
| Total         |   131|     0|     0|     0|     0|    -5|   126|
------------------------------------------------------------------

)";
    // This call must come before the print because it leaves the slots that are printed. The score
    // follows from the two grand totals: 724 - 126 + 10 = 608.
    EXPECT_EQ(EvaluateWithBreakdown(Set("6k1/7p/8/8/P7/P7/P1PP4/6K1 w - - 0 1"), table), 608);
    EXPECT_EQ(PrintedBreakdown(), expected);
}

// One side's table as read back from the print: row label -> cells.
struct Printed {
    // A vector of pairs keeps every printed row in order, even one with a repeated label, so the
    // number of rows can be checked as well as their contents.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    const std::vector<std::string>& Row(const std::string& label) const {
        for (const auto& r : rows)
            if (r.first == label) return r.second;
        ADD_FAILURE() << "no row " << label;
        // ADD_FAILURE records the error but lets the test run on, so the caller still needs a row
        // it can index. Seven zeros cover the widest row, and static storage keeps the returned
        // reference valid.
        static const std::vector<std::string> none(7, "0");
        return none;
    }
};

// Splits the print into the side to move's and the opponent's tables.
std::vector<Printed> ParseBreakdown(const std::string& text) {
    std::vector<Printed> sides;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A title line opens a new table, and the rows that follow go to the last one opened.
        // Anything before the first title is ignored.
        if (line == "Side to move" || line == "Opponent") sides.emplace_back();
        // rfind with position 0 asks whether the line begins with "| ", which leaves out titles,
        // dashed rules and empty lines.
        if (sides.empty() || line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::string cell;
        // Dropping the leading bar makes the label the first piece; otherwise an empty cell would
        // come before it.
        std::istringstream parts(line.substr(1));
        // A bar at the end of the line yields no extra empty cell, while text after the last bar
        // still counts. So a Material row gives its label and six cells, and KS AttCount gives its
        // label and seven, although it lacks the closing bar.
        while (std::getline(parts, cell, '|')) {
            const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            // Trims the padding: in "   500" a is 3 and b is 5, so three characters are kept. A
            // cell of blanks only has no such positions and becomes an empty string.
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        const std::string label = cells.front();
        // With the label removed, index 0 is the Pawn column and index 5 the King column.
        cells.erase(cells.begin());
        sides.back().rows.emplace_back(label, cells);
    }
    return sides;
}

// Throws for a "." cell, which is not a number, and for a column the row does not have. Callers
// therefore filter out dots first and ask for column 6 only in rows that print it.
int Cell(const std::vector<std::string>& row, int column) { return std::stoi(row.at(size_t(column))); }

// Every slot shows in its own cell and nowhere else: with a distinct value in
// each slot, each cell must hold the value of the slot its row and column name
// (DOT: a "." cell); the unused slots never show, and the totals are the column sums.
TEST_F(EvalTest, PrintPutsEverySlotInItsCell) {
    // Slot numbers index an array and so cannot be negative, which leaves -1 free to mark a dot.
    constexpr int DOT = -1;
    struct Row {
        const char* label;
        // Rows that list six entries get 0 in the seventh from aggregate initialisation. That 0
        // means "no seventh cell", so a slot shown in the seventh column must have a number other
        // than 0.
        int slots[7];
    };
    const Row rows[] = {
        {"Material",
         {S_PAWN_MATERIAL, S_KNIGHT_MATERIAL, S_BISHOP_MATERIAL, S_ROOK_MATERIAL, S_QUEEN_MATERIAL, DOT}},
        {"PST", {S_PAWN_PST, S_KNIGHT_PST, S_BISHOP_PST, S_ROOK_PST, S_QUEEN_PST, S_KING_PST}},
        {"Mobility", {DOT, S_KNIGHT_MOBILITY, S_BISHOP_MOBILITY, S_ROOK_MOBILITY, S_QUEEN_MOBILITY, DOT}},
        {"Passed", {S_PASSED, DOT, DOT, DOT, DOT, DOT}},
        {"Isolated", {S_ISOLATED, DOT, DOT, DOT, DOT, DOT}},
        {"Doubled", {S_DOUBLED, DOT, DOT, DOT, DOT, DOT}},
        {"Backward", {S_BACKWARD, DOT, DOT, DOT, DOT, DOT}},
        {"Dispersion", {S_DISPERSION, DOT, DOT, DOT, DOT, DOT}},
        {"Distortion", {S_DISTORTION, DOT, DOT, DOT, DOT, DOT}},
        {"pawnEnding", {S_PAWN_ENDING, DOT, DOT, DOT, DOT, DOT}},
        {"kingSupport", {S_KING_SUPPORT, DOT, DOT, DOT, DOT, DOT}},
        {"EnemyKingTrop", {S_KING_TROPISM, DOT, DOT, DOT, DOT, DOT}},
        {"Trapped", {DOT, S_KNIGHT_TRAPPED, S_BISHOP_TRAPPED, S_ROOK_TRAPPED, DOT, DOT}},
        {"Adjustment", {DOT, S_KNIGHT_ADJUST, DOT, S_ROOK_ADJUST, DOT, DOT}},
        {"Outpost", {DOT, S_KNIGHT_OUTPOST, S_BISHOP_OUTPOST, S_ROOK_OUTPOST, DOT, DOT}},
        {"openDiags", {DOT, DOT, S_OPEN_DIAGONALS, DOT, DOT, DOT}},
        {"colorWeakness", {DOT, DOT, S_COLOR_WEAKNESS, DOT, DOT, DOT}},
        {"bishopPair", {DOT, DOT, S_BISHOP_PAIR, DOT, DOT, DOT}},
        {"openFile", {DOT, DOT, DOT, S_OPEN_FILE, DOT, DOT}},
        {"semiopenFile", {DOT, DOT, DOT, S_SEMIOPEN_FILE, DOT, DOT}},
        {"7th rank", {DOT, DOT, DOT, S_SEVENTH_RANK, DOT, DOT}},
        {"Tarrash Rule", {DOT, DOT, DOT, S_TARRASCH, DOT, DOT}},
        {"KingShield", {S_KING_SHIELD, DOT, DOT, DOT, DOT, DOT}},
        {"KS AttCount", {DOT, DOT, DOT, DOT, DOT, DOT, S_ATTACK_COUNT}},
        {"KS AttWeight", {DOT, DOT, DOT, DOT, DOT, DOT, S_ATTACK_WEIGHT}},
        {"King Safety", {DOT, DOT, DOT, DOT, DOT, S_KING_SAFETY}},
    };
    // Slot 5, for example, becomes 105 for the side to move and 205 for the opponent, so a value
    // found in the wrong cell or the wrong table gives itself away. This holds as long as there
    // are at most 100 slots a side.
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < EVAL_SLOTS; i++) evalBreakdown.slot[s][i] = int16_t(100 * (s + 1) + i);
    const std::string text = PrintedBreakdown();
    const std::vector<Printed> sides = ParseBreakdown(text);
    // An ASSERT is needed here because the loop below indexes both tables.
    ASSERT_EQ(sides.size(), 2u);
    for (int s = 0; s < 2; s++) {
        const int base = 100 * (s + 1);
        // Looking up each expected label would not notice an additional row; the count does.
        ASSERT_EQ(sides[s].rows.size(), std::size(rows) + 2);  // and the Piece and Total rows
        for (const Row& r : rows) {
            const auto& cells = sides[s].Row(r.label);
            // Only the two attack rows name a seventh slot and are seven cells wide. The check
            // that follows has to stop the test on a mismatch, since the inner loop indexes cells
            // up to this width.
            const size_t width = r.slots[6] ? 7 : 6;
            ASSERT_EQ(cells.size(), width) << r.label;
            for (size_t c = 0; c < width; c++) {
                if (r.slots[c] < 0)
                    EXPECT_EQ(cells[c], ".") << r.label << " " << c;
                else
                    EXPECT_EQ(cells[c], std::to_string(base + r.slots[c])) << r.label << " " << c;
            }
        }
        // Rebuilds a total from the numbers written into the slots, base + i for each slot i, and
        // not from the printed cells, so an error in the print cannot hide in both.
        auto sum = [&](std::initializer_list<int> slots) {
            int t = 0;
            for (int i : slots) t += base + i;
            return t;
        };
        // These lists fix which terms belong to which column total. The outpost slots are in none
        // of them although their cells are printed, and the king shield counts for the pawns while
        // king safety counts for the king. A new scoring slot needs a place here and in the rows
        // above.
        const int totals[6] = {
            sum({S_PAWN_MATERIAL, S_PAWN_PST, S_ISOLATED, S_PASSED, S_DOUBLED, S_BACKWARD, S_DISPERSION,
                 S_DISTORTION, S_PAWN_ENDING, S_KING_SUPPORT, S_KING_TROPISM, S_KING_SHIELD}),
            sum({S_KNIGHT_MATERIAL, S_KNIGHT_PST, S_KNIGHT_TRAPPED, S_KNIGHT_ADJUST, S_KNIGHT_MOBILITY}),
            sum({S_BISHOP_MATERIAL, S_BISHOP_PST, S_BISHOP_TRAPPED, S_BISHOP_MOBILITY, S_OPEN_DIAGONALS,
                 S_COLOR_WEAKNESS, S_BISHOP_PAIR}),
            sum({S_ROOK_MATERIAL, S_ROOK_PST, S_ROOK_TRAPPED, S_ROOK_ADJUST, S_ROOK_MOBILITY, S_OPEN_FILE,
                 S_SEMIOPEN_FILE, S_SEVENTH_RANK, S_TARRASCH}),
            sum({S_QUEEN_MATERIAL, S_QUEEN_PST, S_QUEEN_MOBILITY}),
            sum({S_KING_PST, S_KING_SAFETY})};
        const auto& total = sides[s].Row("Total");
        int grand = 0;
        for (int c = 0; c < 6; c++) {
            EXPECT_EQ(Cell(total, c), totals[c]) << c;
            grand += totals[c];
        }
        // The seventh cell of the Total row is the sum of the six column totals.
        EXPECT_EQ(Cell(total, 6), grand);
        // The number must be absent from the whole text, both tables and their totals included.
        for (int hidden : {S_BISHOP_UNUSED, S_QUEEN_UNUSED})
            EXPECT_EQ(text.find(std::to_string(base + hidden)), std::string::npos);
    }
}

// For each side the column totals are the sums of the cells above them
// (outposts and the two attack rows aside), and the grand totals plus the
// outposts give the score: own side minus the other plus 10 for the move.
TEST_F(EvalTest, PrintedTotalsAddUpToTheScore) {
    // The set mixes both sides to move, full boards, endings with few men and, last, a lone king
    // facing six queens. Table 0 belongs to the side to move, so for the "b" positions it holds
    // Black's terms.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N5/PPP2PPP/R1BQ1RK1 b - - 0 12",
        "r1b2rk1/pp3ppp/2n1pn2/3N4/2BP4/5N2/PP3PPP/R2Q1RK1 w - - 0 12",
        "6k1/pp3ppp/8/3N4/4P3/8/PP3PPP/3R2K1 b - - 0 30",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/5pk1/6p1/8/3N4/6P1/5PK1/8 b - - 0 40",
        "4R3/7k/8/4P3/8/8/8/6K1 w - - 0 1",
        "8/3Q1Q2/8/1Q2k2Q/8/3Q1Q2/8/7K b - - 0 1",
    };
    // Piece holds column names that Cell could not convert, and Total is the result being checked.
    // The outposts are left out of the column sums here and added separately further down.
    const char* const skipped[] = {"Piece", "Outpost", "KS AttCount", "KS AttWeight", "Total"};
    for (const char* fen : fens) {
        // SetUp clears the table once per test, not once per position. Clearing it here makes the
        // first Evaluate start from an empty table, so the breakdown call after it is the one that
        // meets stored pawn terms.
        ClearPawnTable(table);
        Position& p = Set(fen);
        const int score = Evaluate(p, table);
        // From a warm pawn table, too: the print must not lose the cached terms.
        EXPECT_EQ(EvaluateWithBreakdown(p, table), score) << fen;
        // Prints the slots left by the EvaluateWithBreakdown call just above, so no other
        // breakdown may come between the two.
        const std::vector<Printed> sides = ParseBreakdown(PrintedBreakdown());
        ASSERT_EQ(sides.size(), 2u) << fen;
        int pass[2];
        for (int s = 0; s < 2; s++) {
            int columns[6] = {0, 0, 0, 0, 0, 0};
            for (const auto& [label, cells] : sides[s].rows) {
                if (std::find(std::begin(skipped), std::end(skipped), label) != std::end(skipped)) continue;
                for (int c = 0; c < 6; c++)
                    if (cells.at(size_t(c)) != ".") columns[c] += Cell(cells, c);
            }
            const auto& total = sides[s].Row("Total");
            int grand = 0;
            for (int c = 0; c < 6; c++) {
                EXPECT_EQ(Cell(total, c), columns[c]) << fen << " side " << s << " column " << c;
                grand += columns[c];
            }
            EXPECT_EQ(Cell(total, 6), grand) << fen;
            const auto& outpost = sides[s].Row("Outpost");
            // Cells 1 to 3 are the knight, bishop and rook outposts. They count in the score but
            // not in the printed totals, so the side's full sum needs them added back.
            pass[s] = grand + Cell(outpost, 1) + Cell(outpost, 2) + Cell(outpost, 3);
        }
        // Both sums are seen from the side to move, so the same formula serves White and Black.
        EXPECT_EQ(pass[0] - pass[1] + 10, score) << fen;
    }
}

// Every term of a pass is in exactly one slot: over positions of random games
// (promotions, lone kings, pawnless endings) the slots of each side, the two
// attack figures aside, add up to its pass, and the cached pawn terms of a warm
// table give the same score as the fresh ones of the breakdown.
TEST_F(EvalTest, RandomGamesKeepEveryTermInItsSlot) {
    // The fixed seed makes every run play the same games. It is set outside the loop and carries
    // on from one game to the next, so the games differ from each other.
    uint64_t seed = 0x9E3779B97F4A7C15ULL;
    for (int game = 0; game < 24; game++) {
        // Each game starts again at the bottom of the shared position stack. A pointer is used
        // because MakeMove returns the position to continue from.
        Position* p = &Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        for (int ply = 0; ply < 300; ply++) {
            const int score = Evaluate(*p, table);
            // ASSERT ends the test at the first mismatch, and the message names the game and ply,
            // which the fixed seed makes repeatable.
            ASSERT_EQ(EvaluateWithBreakdown(*p, table), score) << game << " " << ply;
            int pass[2] = {0, 0};
            for (int s = 0; s < 2; s++) {
                // Unlike the printed totals, this sum takes the outpost slots in directly. The
                // attack count and weight are left out because they are not scores themselves;
                // what they lead to is already in the king safety slot.
                for (int i = 0; i < EVAL_SLOTS; i++)
                    if (i != S_ATTACK_COUNT && i != S_ATTACK_WEIGHT) pass[s] += evalBreakdown.slot[s][i];
                // The unused slots are part of the sum above, so it could balance with something
                // in them; they are checked for zero separately.
                ASSERT_EQ(evalBreakdown.slot[s][S_BISHOP_UNUSED], 0);
                ASSERT_EQ(evalBreakdown.slot[s][S_QUEEN_UNUSED], 0);
            }
            ASSERT_EQ(pass[0] - pass[1] + 10, score) << game << " " << ply;
            MoveEntry moves[MAX_MOVES];
            // GenerateLegal returns the end of the list it wrote, so the difference is the number
            // of moves. Zero means mate or stalemate: the game stops there, after that final
            // position has been evaluated, and the modulo below never divides by zero.
            const int n = int(GenerateLegal(*p, moves) - moves);
            if (n == 0) break;
            // A linear congruential step that relies on unsigned arithmetic wrapping at 64 bits.
            // The low bits of such a generator repeat after short periods, so the move is picked
            // from the bits above 33.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            p = MakeMove(p, moves[(seed >> 33) % uint64_t(n)].move);
        }
    }
}

}  // namespace
