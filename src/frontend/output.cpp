// The lines that report a search, in console and UCI form.
// Every line is formatted whole and written with one Out, so that nothing
// another thread prints can land inside it.
#include "frontend/output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "board/move.h"
#include "config/config.h"
#include "platform/platform.h"
#include "search/flags.h"

// Scores this near a mate are shown as the moves to it.
constexpr int MATE_SHOWN = MATE - 1000;

// Room for the longest prefix and 64 moves of six characters.
constexpr int LINE_SIZE = 1024;

// A small appender over a fixed buffer; it stops at the end and stays terminated.
struct Line {
    char text[LINE_SIZE];
    int length = 0;

    void Add(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

void Line::Add(const char* fmt, ...) {
    if (length >= LINE_SIZE - 1) return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(text + length, size_t(LINE_SIZE - length), fmt, ap);
    va_end(ap);
    if (n > 0) length = length + n < LINE_SIZE - 1 ? length + n : LINE_SIZE - 1;
}

// Appends the moves of pv and the line end; colours alternate from the root's
// side to move, a zero slot takes no turn.
static void AddPV(Line& line, const SearchThread& ctx, const PvLine& pv) {
    uint32_t colour = ctx.current ? ctx.current->blackToMove : 0;
    int length = pv.length < 64 ? pv.length : 64;
    for (int i = 0; i < length; i++) {
        if (pv.moves[i] == 0) continue;
        char text[6];
        MoveToText(text, pv.moves[i], colour);
        line.Add("%s ", text);
        colour ^= 1;
    }
    line.Add("\n");
}

void PrintPV(const SearchThread& ctx, const PvLine& pv) {
    Line line;
    AddPV(line, ctx, pv);
    OutRaw(line.text, size_t(line.length));
}

void PrintSearchInfo(const SearchThread& ctx, uint64_t result, const PvLine& pv) {
    int d = ctx.depth;
    int s = ResultScore(result);
    int32_t t = int32_t(NowMs() - timeControl.start);
    uint64_t nodes = NodeCount();
    uint32_t mode = ProtocolMode.load();
    Line line;
    if (mode == MODE_UCI) {
        if (s >= MATE_SHOWN) {
            line.Add("info depth %2d score mate %2d nodes %10" PRIu64 " time %6d pv ", d, (MATE + 1 - s) / 2,
                     nodes, t);
        } else if (s <= -MATE_SHOWN) {
            line.Add("info depth %2d score mate %2d nodes %10" PRIu64 " time %6d pv ", d, (-MATE - s) / 2,
                     nodes, t);
        } else {
            double nps = t >= 500 ? double(nodes) / double(t) * 1000.0 : 0.0;
            line.Add("info depth %2d seldepth %2d score cp %6d nodes %10" PRIu64 " time %.0f nps %.0f pv ", d,
                     int(winnerSeldepth), s, nodes, double(t), nps);
        }
        AddPV(line, ctx, pv);
        OutRaw(line.text, size_t(line.length));
    } else if (mode == MODE_CONSOLE) {
        if (PostThinking) {
            line.Add("%2d %6d %6d %10" PRIu64 " ", d, s, t / 10, nodes);
            AddPV(line, ctx, pv);
            OutRaw(line.text, size_t(line.length));
        }
        if (s >= MATE_SHOWN)
            Out("Mate in% d \n", (MATE + 1 - s) / 2);
        else if (s <= -MATE_SHOWN)
            Out("Mated to% d \n", (s + MATE) / 2);
    }
}

void PrintBestMove(uint64_t result, Move ponder) {
    Move best = ResultMove(result);
    uint32_t toMove = mainThread.current ? mainThread.current->blackToMove : 0;
    char bestText[6] = "0000";
    char ponderText[6] = "";
    if (best) {
        MoveToText(bestText, best, toMove ^ 1);  // already played: the other colour moved it
        if (ponder) MoveToText(ponderText, ponder, toMove);
    } else {
        ponder = 0;
    }
    uint32_t mode = ProtocolMode.load();
    if (mode == MODE_UCI) {
        if (ponderAllowed.load() && ponder)
            Out("bestmove %s ponder %s\n", bestText, ponderText);
        else
            Out("bestmove %s\n", bestText);
    } else if (mode == MODE_CONSOLE) {
        int32_t elapsed = timeControl.elapsed;
        double knps = elapsed > 0 ? double(NodeCount() / uint64_t(elapsed)) : 0.0;
        int score = ResultScore(result);
        if (ponder)
            Out("Bestmove: %s   Score: %d   Pondermove: %s   Knps: %.0f\n", bestText, score, ponderText,
                knps);
        else
            Out("Bestmove: %s   Score: %d    Knps: %.0f\n", bestText, score, knps);
    }
}

void InstallSearchReport() { searchReport.iteration = PrintSearchInfo; }
