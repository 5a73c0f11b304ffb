// Console tablebase commands: the "probe" listing and the "syzygy" self-test.
#include "frontend/tbconsole.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "platform/platform.h"
#include "tablebases/tablebases.h"

// The format must hold exactly one %s, because the move text is the only argument passed on.
static void PrintMoveLine(const char* format, Move m, uint32_t blackToMove) {
    char text[6];
    MoveToText(text, m, blackToMove);
    Out(format, text);
}

// One move list serves the whole listing: it is filled with the legal moves, handed to RootProbe
// for ranking, then printed again as far as the end pointer that RootProbe may have moved.
void ConsoleProbe(PositionStack& game) {
    Position* pos = game.current;
    uint32_t black = pos->blackToMove;

    // 1. The board and its legal moves.
    PrintBoard(*pos);
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(*pos, list);
    Out("Legal moves:    %i\n", int(end - list));
    // Walks from the last entry to the first. The test compares before it decrements, so list[0]
    // is still printed and an empty list prints nothing.
    for (MoveEntry* e = end; e-- > list;) PrintMoveLine("Move: %s\n", e->move, black);

    // 2. The root ranking.
    int16_t tbScore = 0;
    // The end pointer is passed by address, so the count and the moves printed below follow what
    // RootProbe leaves in the list, not the full legal list shown above.
    bool inTables = RootProbe(pos, list, &tbScore, &end, game.positionStack);

    // 3. The answers.
    Out("\n");
    Out("EGTB position:  %i  (%i=true, %i=false)\n", inTables ? 1 : 0, 1, 0);
    int success;
    int dtz = probeDtz(pos, &success);
    Out("DTZ:            %i\n", dtz);
    int wdl = probeWdl(pos, &success);
    Out("WDL:            %i\n", wdl);
    Out("TBScore:        %i\n\n", int(tbScore));
    Out("EGTB moves:     %i\n", int(end - list) % 256);

    // 4. The kept moves with their ranking values.
    if (inTables)
        for (MoveEntry* e = end; e-- > list;) {
            char text[6];
            MoveToText(text, e->move, black);
            // The low 16 bits of info are read as a signed number, so 65534 prints as -2.
            Out("Move: %s   DTZ: %i\n", text, int(int16_t(e->info)));
        }
}

// The folder of the test files and logs.
static std::string TestFolder() {
    // A variable that is set but empty counts as unset.
    const char* dir = getenv("CORV_TESTSYZYGY_DIR");
    return dir && *dir ? std::string(dir) : std::string("TestSyzygy");
}

// Adds no line end of its own; the copied line still carries the one fgets read.
static void Append(FILE* log, const char* line) { fputs(line, log); }

// Progress bar and error counts after every 100000 lines (of 2500000 expected).
static void ShowProgress(const std::string& name, int n, uint64_t wdlErrors, uint64_t dtzErrors,
                         uint64_t fenErrors) {
    static const char bar[] = "||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||";
    ClearScreen();
    Out("%s", name.c_str());  // the bar's carriage return writes over it
    float fraction = float(n) / 2500000.0f;
    double f = fraction;
    // The bar is 60 columns wide: at n = 1250000 the fraction is 0.5, which prints 50%, 30 bars
    // and 30 blanks. The cap keeps 60 - width from going negative when a file has more lines than
    // expected.
    int width = int(f * 60);
    if (width > 60) width = 60;
    Out("\r%3d%% [%.*s%*s]", int(f * 100), width, bar, 60 - width, "");
    Out("\n");
    // Dividing by 25000 gives a percentage of the 2500000 expected lines, not of those read so
    // far: 50000 errors print as 2.00%.
    Out("WDL Error:  %10" PRIu64 "   %3.2f%%\n", wdlErrors, double(float(wdlErrors) / 25000.0f));
    Out("DTZ Error:  %10" PRIu64 "   %3.2f%%\n", dtzErrors, double(float(dtzErrors) / 25000.0f));
    Out("FEN Error:  %10" PRIu64 "   %3.2f%%\n", fenErrors, double(float(fenErrors) / 25000.0f));
}

void TestSyzygy(PositionStack& ctx) {
    std::string dir = TestFolder();
    // Declared outside the file loop, so the counts shown run on from one test file to the next.
    uint64_t wdlErrors = 0, dtzErrors = 0, fenErrors = 0;
    for (int file = 1; file <= 9; file++) {
        // 1. The test file and the three logs.
        char base[32];
        snprintf(base, sizeof base, "/TestCase_%02d.txt", file);
        std::string name = dir + base;
        FILE* in = fopen(name.c_str(), "r");
        // The logs are reopened for every test file, so they must be opened for appending; mode
        // "w" would wipe what the earlier files logged. Results of earlier runs stay in them too.
        FILE* errorDtz = fopen((dir + "/ErrorDTZ.txt").c_str(), "a");
        FILE* errorWdl = fopen((dir + "/ErrorWDL.txt").c_str(), "a");
        FILE* badFen = fopen((dir + "/BadFEN.txt").c_str(), "a");
        if (!in || !errorDtz || !errorWdl || !badFen) {
            Out("File not found");
            exit(1);
        }

        // 2. A clean screen and the file's name.
        ClearScreen();
        Out("%s", name.c_str());

        // 3. Every line: FEN, expected DTZ, expected WDL.
        char line[255];
        for (int n = 1; fgets(line, sizeof line, in); n++) {
            char copy[255];
            // strtok overwrites the commas in line with terminators, so the logs need this
            // untouched copy. Both buffers have the same size, so the copy always fits.
            strcpy(copy, line);
            char* fen = strtok(line, ",");
            // Each field is looked for only if the one before it was found, and a missing number
            // is taken as 0. atoi stops at the line end, so "<FEN>,5,2" gives DTZ 5 and WDL 2.
            char* dtzText = fen ? strtok(nullptr, ",") : nullptr;
            char* wdlText = dtzText ? strtok(nullptr, ",") : nullptr;
            int expectedDtz = dtzText ? atoi(dtzText) : 0;
            int expectedWdl = wdlText ? atoi(wdlText) : 0;
            if (n % 100000 == 0) ShowProgress(name, n, wdlErrors, dtzErrors, fenErrors);
            // The position is parsed into the caller's stack, and the probes then read it from
            // ctx.current.
            if (fen && ParseFen(ctx, fen, nullptr)) {
                int success;
                int wdl = probeWdl(ctx.current, &success);
                int dtz = probeDtz(ctx.current, &success);
                // WDL and DTZ are checked independently, so one line can count as both errors and
                // land in both logs.
                if (wdl != expectedWdl) {
                    wdlErrors++;
                    Append(errorWdl, copy);
                }
                if (dtz != expectedDtz) {
                    dtzErrors++;
                    Append(errorDtz, copy);
                }
            } else {
                fenErrors++;
                Append(badFen, copy);
            }
        }

        // 4. Done with this file.
        fclose(in);
        // Closing the logs here writes them out after each test file, so a later exit on a missing
        // file loses none of their lines.
        fclose(errorDtz);
        fclose(errorWdl);
        fclose(badFen);
    }
    // 5. The end.
    Out("\nSyzygy Test ended.");
}
