// The interactive console: a prompt, one command per line.
#include "frontend/console.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/move.h"
#include "config/config.h"
#include "frontend/commands.h"
#include "frontend/diagnostics.h"
#include "frontend/identity.h"
#include "frontend/output.h"
#include "frontend/perftbench.h"
#include "frontend/setup.h"
#include "platform/platform.h"
#include "search/memory.h"
#include "search/search.h"
#include "search/time.h"
#include "search/tt.h"

static void Help() {
    Out("new            - new game\n");
    Out("perft          - run perft test\n");
    Out("setboard [FEN] - set position from FEN\n");
    Out("getboard       - get FEN position\n");
    Out("b              - show ChessBoard\n");
    Out("turn           - show Turn\n");
    Out("inv            - invert ChessBoard\n");
    Out("go             - start search\n");
    Out("undo           - undo last move\n");
    Out("memory [MB]    - Allocate MB for HashTable\n");
    Out("sd [N]         - set search depth (2..63)\n");
    Out("st [N]         - set search time per move (seconds)\n");
    Out("e2e4, e7e8q    - play a move\n");
    Out("quit           - exit\n");
}

// Reads the number after the command word as scanf would; false when none follows.
static bool ReadNumber(const std::string& line, const char* format, int* value) {
    return sscanf(line.c_str(), format, value) == 1;
}

static void SetDepth(const std::string& line) {
    int n = 0;
    bool ok = ReadNumber(line, "sd %i", &n);
    if (ok && n == 9999) return;
    if (ok && n >= 2 && n <= 63)
        MaxDepth = uint8_t(n);
    else
        Out("Error (depth out of bound): Insert depth between 2 and %d\n", 63);
}

static void SetMoveTime(const std::string& line) {
    int n = 0;
    if (ReadNumber(line, "st %d", &n) && n > 0) {
        int64_t cs = int64_t(n) * 100;
        timeControl.moveTime = cs > INT32_MAX ? INT32_MAX : int32_t(cs);
    } else {
        Out("Error (movetime out of bound): Insert movetime > 0 \n");
    }
}

static void SetMemory(const std::string& line) {
    int n = 0;
    if (ReadNumber(line, "memory %d", &n) && n >= 1 && n <= 8192) {
        HashSize = n;
        HashSizeEntries = HashEntries(n);
        ResizeTT(n);
    } else {
        Out("Error: insert a number between 4 and %d \n", 8192);
        Out("tellusererror Error (size out of bound): Insert size between 4 and %d\n", 8192);
    }
}

// The engine plays a move for the side to move.
static void Go() {
    if (!GameHasRoom(mainThread)) {
        Out("Error (game too long): start a new game\n");
        return;
    }
    timeControl.start = NowMs();
    AllocateTime(timeControl, 0);
    uint64_t result = Think(mainThread);
    RetireTimers();
    Move best = ResultMove(result);
    if (best) {
        MakeMove(mainThread.current, best);
        mainThread.current++;
    }
    PrintBestMove(result, best ? ponderMove : 0);
    GameEnd(*mainThread.current);
}

// Hands the move to the other side on the same board.
static void Invert() {
    Position& p = *mainThread.current;
    // Passing while in check would let the other side take the king.
    if (Checkers(p)) {
        Out("Error (king in check): cannot invert ChessBoard\n");
        return;
    }
    FlipBoard(p);
    // The en-passant right was the passing side's; kept, it would let a pawn
    // capture onto a square behind its own pawn.
    p.epFile = NO_EP_FILE;
}

static bool IsSquareText(const char* s) { return s[0] >= 'a' && s[0] <= 'h' && s[1] >= '1' && s[1] <= '8'; }

static void UserMove(const std::string& line) {
    Move m = TextToMove(*mainThread.current, line.c_str());
    if (!MakeUserMove(mainThread, m)) Out("Illegal move: %s\n", line.c_str());
    PrintBoard(*mainThread.current);
    GameEnd(*mainThread.current);
}

// Core commands, and where the diagnostic ones (RunDiagnostic) are tried: after
// "inv", before every prefix command.
//   help        exact   the command list
//   inv         exact   the other side to move, same key
//   (diag)              size key hstore* hprobe clear dump positions book thread* see score
//                       legal probe* syzygy gen
//   new         exact   new game
//   perft       exact   perft benchmark
//   setboard    prefix  new game, FEN, board
//   getboard    prefix  FEN of the game
//   b           exact   board
//   turn        exact   side to move
//   sd          prefix  depth limit
//   st          prefix  seconds per move
//   go          exact   engine moves
//   undo        exact   one ply back
//   memory      prefix  hash size
//   then: q... ends, a coordinate move is played, the rest is unknown.
static void Dispatch(const std::string& line) {
    if (line == "help") return Help();
    if (line == "inv") return Invert();
    if (RunDiagnostic(line)) return;
    if (line == "new") {
        mainThread.current = NewGame(mainThread);
        return;
    }
    if (line == "perft") return RunPerftBenchmark();
    if (Prefix(line, "setboard")) {
        mainThread.current = NewGame(mainThread);
        ParseFen(mainThread, line.size() >= 9 ? line.c_str() + 9 : "", nullptr);
        PrintBoard(*mainThread.current);
        return;
    }
    if (Prefix(line, "getboard")) {
        char fen[128];
        WriteFen(*mainThread.current, fen);
        Out("FEN: %s\n", fen);
        return;
    }
    if (line == "b") return PrintBoard(*mainThread.current);
    if (line == "turn") {
        uint32_t b = mainThread.current->blackToMove;
        Out("%s\n", b == 0 ? "Turn: WHITE" : b == 1 ? "Turn: BLACK" : "Turn: NULL");
        return;
    }
    if (Prefix(line, "sd")) return SetDepth(line);
    if (Prefix(line, "st")) return SetMoveTime(line);
    if (line == "go") return Go();
    if (line == "undo") {
        if (mainThread.current > mainThread.positionStack) mainThread.current--;
        return;
    }
    if (Prefix(line, "memory")) return SetMemory(line);
    if (line.size() >= 4 && IsSquareText(line.c_str()) && IsSquareText(line.c_str() + 2))
        return UserMove(line);
    Out("Error (unknown command): %s\n", line.c_str());
}

int ConsoleLoop() {
    SetUpTables();
    Out("\nWelcome in %s\n", ENGINE_NAME);
    Out("type \"help\" to show commands list\n");
    std::string line;
    for (;;) {
        Out("\n%s> ", ENGINE_NAME);
        if (!ReadLine(line)) return 1;  // the end of input ends the program
        // No command word starts with q, so this is the "nothing matched" rule.
        if (!line.empty() && line[0] == 'q') return 1;
        Dispatch(line);
    }
}
