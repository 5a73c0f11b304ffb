// Console inspection and test commands.
#include "frontend/diagnostics.h"

#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "config/config.h"
#include "eval/eval.h"
#include "eval/pawntable.h"
#include "frontend/commands.h"
#include "frontend/selftest.h"
#include "frontend/tbconsole.h"
#include "platform/platform.h"
#include "search/memory.h"
#include "search/search.h"
#include "search/searchcore.h"
#include "search/tt.h"

struct TestPosition {
    const char* word;
    const char* fen;
};

// Fixed positions; the texts stand exactly as they are, final blanks included.
static const TestPosition TEST_POSITIONS[] = {
    {"n1", "3rk2r/ppp2ppp/8/3Pp3/8/8/PPP2PPP/R3K2R w KQk d6 12 1"},
    {"p", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -"},
    {"bug", "6k1/7p/3p3b/2pN4/4p3/8/1Pn2PPP/4K2R w K - 0 24"},
    {"killer", "r3qrk1/pp2ppbp/6p1/1Np5/P7/2PP3P/1P2QPP1/R2R2K1 w - - 0 1"},
    {"good", "r1bqkb1r/ppp2ppp/2n1pn2/8/2pP4/3BPN2/PP3PPP/RNBQK2R w KQkq - 0 6"},
    {"test", "r3k2r/p1p3pp/2pq1p2/4pb2/1bQ2n2/2N2N1P/PPPP1PP1/R1B1K1R1 w Qkq - 8 12"},
    {"m1", "5k2/8/6r1/5K2/8/8/7p/8 b - - 3 75"},
    {"m5", "8/RP6/2k5/8/8/6P1/7P/7K w - - 1 62"},
    {"m8", "8/7K/8/8/8/8/R7/7k w - - 0 1"},
    {"t", "r1bqkb1r/pp2pppp/3p1n2/6B1/3nP3/2N5/PPP2PPP/R2QKB1R b KQkq - 0 7"},
    {"o", "6k1/R5p1/4prp1/3pQ3/3N4/3b1P2/5P1P/2r3K1 w - - 3 26 "},
    {"c", "r5k1/1pp2rbp/3p2p1/3Pp3/2P1P1q1/1NN2pBb/P6P/R2QR1K1 w - - 2 23 "},
    {"d", "r7/pp1r1P2/3p2kn/1P2p2p/2P2p1B/8/P5P1/1R1R2K1 w - - 1 33"},
    {"e", "r1b2rk1/2q1bppp/pp2p3/2npP3/1n3P1P/2NBBN2/PPPQ2P1/1K1R3R w - - 0 14"},
    {"mob", "6kn/6pb/7p/8/2N5/8/3B2PP/6K1 w - - 0 1 "},
    {"fianc", "6k1/pbp2npp/1p3p2/8/8/1P4P1/PBP2P1P/6K1 w - - 0 1"},
};

// The game position.
static Position& Game() { return *mainThread.current; }

// Prints one move in the game position's colour.
static void PrintMove(const char* format, Move m) {
    char text[6];
    MoveToText(text, m, Game().blackToMove);
    Out(format, text);
}

// Prints the moves of a list from its last entry to its first.
static void PrintList(const MoveEntry* begin, const MoveEntry* end) {
    for (const MoveEntry* e = end; e-- > begin;) PrintMove("Move: %s\n", e->move);
}

// Entry and data-word sizes of the transposition table.
static void Size() {
    Out("Hash record size: %2" PRIu64 " byte  (%3" PRIu64 " bit)\n", uint64_t(sizeof(TTEntry)),
        uint64_t(sizeof(TTEntry) * 8));
    Out("Hash Data   size: %2" PRIu64 " byte  (%3" PRIu64 " bit)\n", uint64_t(8), uint64_t(64));
}

// The key computed afresh and the one kept up to date by the moves.
static void Key() {
    Out("HashKey (full): %" PRIu64 "\n", FullKey(Game()));
    Out("HashKey (inc) : %" PRIu64 "\n", Game().key);
}

// Makes the age the table's age and stores the game position in the last bucket.
static void HashStore(const std::string& line) {
    int age = 0;
    if (sscanf(line.c_str(), "hstore %i", &age) != 1) age = 0;
    searchAge = uint8_t(age);
    // No search runs at the prompt; flags left up by the last search must not
    // turn this store away.
    StopSearch = false;
    SearchAborted = false;
    StoreTTAt(ttCount - 1, Game(), 1, 1, BOUND_EXACT, 100, 0);
    Out("Stored with aging: %u\n", unsigned(searchAge));
}

// Probes the last bucket for the game position.
static void HashProbe() {
    uint64_t data = 0;
    int16_t r = ProbeTTAt(ttCount - 1, Game(), &data, 1, 1, 20, 200);
    Out("%s\n", r == TT_MISS ? "Hash Probe KO" : "Hash Probe OK");
}

// A new helper count (1..24; anything else is ignored) with a pawn table each.
static void SetThreads(const std::string& line) {
    int n = 0;
    if (sscanf(line.c_str(), "thread %i", &n) != 1 || n < 1 || n > MAX_THREADS) return;
    ReplaceHelperCaches(Thread, n);
    Thread = uint8_t(n);
    Out("Thread allocated for search: %i", n);
}

// The static score of the game position, term by term.
static void Score() {
    int16_t score = EvaluateWithBreakdown(Game(), mainThread.evalCache);
    PrintEvalBreakdown();
    Out("Score: %i\n", int(score));
}

// The legal moves of the game position.
static void Gen() {
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(Game(), list);
    PrintList(list, end);
    Out("Total Legal moves: %i\n", int(end - list));
}

// The generators' lists for the game position; evasions only when in check.
static void Legal() {
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateAll(Game(), list);
    Out("\nAll moves:    %" PRIu64 "\n", uint64_t(end - list));
    PrintList(list, end);
    end = GenerateLegal(Game(), list);
    Out("\nLegal moves:    %" PRIu64 "\n", uint64_t(end - list));
    PrintList(list, end);
    end = GenerateQuietChecks(Game(), list);
    Out("\nCheck moves:    %" PRIu64 "\n", uint64_t(end - list));
    for (const MoveEntry* e = end; e-- > list;)
        PrintMove(See(Game(), e->move) < 0 ? "Move: %s    negSEE\n" : "Move: %s\n", e->move);
    uint64_t checkers = Checkers(Game());
    if (checkers) {
        end = GenerateEvasions(Game(), checkers, list);
        Out("\nEvasion moves:    %" PRIu64 "\n", uint64_t(end - list));
        PrintList(list, end);
    }
}

// The book moves of the game position from the fixed book file.
static void BookListing() {
    char fen[128];
    WriteFen(Game(), fen);
    BookList("Orrindal_12.9c.bin", fen);
}

//   size    exact   entry sizes          key     exact   full and stored key
//   hstore  prefix  store with an age    hprobe  exact   probe the last bucket
//   clear   exact   clear the table      dump    exact   DumpHash/dump.csv
//   n1 .. fianc     exact   load a test position
//   book    exact   book listing         thread  prefix  helper count
//   see     exact   exchange self-test   score   exact   evaluation breakdown
//   legal   exact   generator listings   probe   prefix  tablebase listing
//   syzygy  exact   tablebase self-test  gen     exact   legal moves
bool RunDiagnostic(const std::string& line) {
    if (line == "size") return Size(), true;
    if (line == "key") return Key(), true;
    if (Prefix(line, "hstore")) return HashStore(line), true;
    if (line == "hprobe") return HashProbe(), true;
    if (line == "clear") return ClearTT(ttCount), true;
    if (line == "dump") return DumpTT(ttCount, Game().blackToMove), true;
    for (const TestPosition& t : TEST_POSITIONS)
        if (line == t.word) return ParseFen(mainThread, t.fen, nullptr), true;
    if (line == "book") return BookListing(), true;
    if (Prefix(line, "thread")) return SetThreads(line), true;
    if (line == "see") return TestSee(mainThread), true;
    if (line == "score") return Score(), true;
    if (line == "legal") return Legal(), true;
    if (Prefix(line, "probe")) return ConsoleProbe(mainThread), true;
    if (line == "syzygy") return TestSyzygy(mainThread), true;
    if (line == "gen") return Gen(), true;
    return false;
}
