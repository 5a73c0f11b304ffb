// The UCI command loop: the game position, the search requests and the replies.
#include "frontend/uci.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/move.h"
#include "book/book.h"
#include "config/config.h"
#include "eval/pawntable.h"
#include "frontend/commands.h"
#include "frontend/identity.h"
#include "frontend/output.h"
#include "frontend/ponder.h"
#include "frontend/setup.h"
#include "platform/platform.h"
#include "search/flags.h"
#include "search/search.h"
#include "search/time.h"
#include "search/tt.h"

// The book answers only in the first searches of a game.
constexpr int BOOK_AGE_LIMIT = 40;

// The words of text, split at blanks.
static std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') i++;
        size_t start = i;
        while (i < text.size() && text[i] != ' ') i++;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The first n words joined by blanks.
static std::string Join(const std::vector<std::string>& words, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; i++) text += (i ? " " : "") + words[i];
    return text;
}

// The number at the start of s as atoi reads it (white space, a sign, digits;
// 0 without digits), held inside 32 bits instead of overflowing.
static int32_t AtoiValue(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') s++;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++)
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (*s - '0');
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// Clears the transposition table and the helpers' pawn tables.
static void ClearTables() {
    ClearTT(ttCount);
    for (int i = 1; i <= Thread; i++) ClearPawnTable(helperThreads[i - 1].evalCache);
}

// Sets the game position from a "position" line. The FEN goes into the first
// record, so repeated commands never climb the stack and nothing stale stays
// below the game. A rejected text keeps the FEN with the longest playable
// start of the move list; a rejected FEN keeps the previous game position.
static void SetPosition(const std::string& line) {
    // 1. "moves" is looked for after "position startpos ".
    size_t cut = line.size() > 18 ? line.find("moves", 18) : std::string::npos;
    std::string head = line.substr(0, cut);
    std::string moves = cut != std::string::npos && cut + 6 < line.size() ? line.substr(cut + 6) : "";

    // 2. A second word starting with "fen": the FEN follows "position fen ".
    std::string fen = START_FEN;
    if (head.size() >= 12 && head.compare(9, 3, "fen") == 0) fen = head.size() > 13 ? head.substr(13) : "";

    // 3. Read it into the first record.
    Position* before = mainThread.current;
    mainThread.current = mainThread.positionStack;
    if (ParseFen(mainThread, fen.c_str(), moves.empty() ? nullptr : moves.c_str())) return;
    Out("#DEBUG: BAD FEN|MOVES!\n");
    if (!ParseFen(mainThread, fen.c_str(), nullptr)) {
        mainThread.current = before;  // ParseFen wrote nothing
        return;
    }

    // A list is accepted whenever a longer one is: search for the longest.
    std::vector<std::string> list = Words(moves);
    size_t good = 0, bad = list.size();
    while (bad - good > 1) {
        size_t mid = (good + bad) / 2;
        mainThread.current = mainThread.positionStack;
        if (ParseFen(mainThread, fen.c_str(), Join(list, mid).c_str()))
            good = mid;
        else
            bad = mid;
    }
    mainThread.current = mainThread.positionStack;
    ParseFen(mainThread, fen.c_str(), good ? Join(list, good).c_str() : nullptr);
}

// A game played on by "go" after "go" without a "position" would climb to the
// top of the stack: move its end down, keeping the records the repetition
// rule can still reach, so that the search always has its room above.
static void KeepSearchRoom() {
    if (GameHasRoom(mainThread)) return;
    Position* cur = mainThread.current;
    int index = int(cur - mainThread.positionStack);
    int keep = cur->rule50;
    if (uint32_t(keep) > cur->historyPlies) keep = int(cur->historyPlies);
    if (keep > index) keep = index;
    std::memmove(mainThread.positionStack, cur - keep, sizeof(Position) * size_t(keep + 1));
    for (int i = 0; i <= keep; i++)
        if (mainThread.positionStack[i].historyPlies > uint32_t(i))
            mainThread.positionStack[i].historyPlies = i;
    mainThread.current = mainThread.positionStack + keep;
}

// "go": reads the clock and the limits, finds the move in the book or by a
// search, waits for the monitor's release when pondering, plays and prints it.
//   wtime/btime   own or opponent time by the side to move, ms -> cs
//   winc/binc     the increment of the side to move, ms -> cs
//   movestogo     as it is;  movetime  ms -> cs
//   depth         2..64 becomes MaxDepth
//   infinite      no time limit, held until "stop";  ponder  held until "ponderhit" or "stop"
//   mate, nodes   ignored
// A value is read from the next word, which is then looked at as a word of its
// own; a value keyword that ends the line is ignored.
static void Go(const std::string& line) {
    // 1. The flags and the keywords.
    infiniteMode.store(0);
    ponderWait.store(0);
    bool monitor = false;
    const bool black = mainThread.current->blackToMove != 0;
    TimeControl& tc = timeControl;
    std::vector<std::string> words = Words(line.substr(2));
    for (size_t i = 0; i < words.size(); i++) {
        const std::string& w = words[i];
        if (w == "infinite") {
            Out("Command: %s\n", w.c_str());
            infiniteMode.store(1);
            ponderWait.store(1);
            monitor = true;
            continue;
        }
        if (w == "ponder") {
            Out("#DEBUG: go ponder\n");
            ponderWait.store(1);
            monitor = true;
            continue;
        }
        if (i + 1 == words.size()) break;
        int32_t v = AtoiValue(words[i + 1].c_str());
        if (w == "wtime")
            (black ? tc.opponentTime : tc.ownTime) = v / 10;
        else if (w == "btime")
            (black ? tc.ownTime : tc.opponentTime) = v / 10;
        else if (w == "winc" && !black)
            tc.increment = v / 10;
        else if (w == "binc" && black)
            tc.increment = v / 10;
        else if (w == "movestogo")
            tc.movesToGo = v;
        else if (w == "movetime")
            tc.moveTime = v / 10;
        else if (w == "depth" && v >= 2 && v <= 64)
            MaxDepth = uint8_t(v);
    }
    KeepSearchRoom();

    // 2. The book, in the opening of a game that is not analysed.
    uint64_t result = 0;
    Move ponder = 0;
    bool fromBook = false;
    if (!infiniteMode.load() && Book && searchAge <= BOOK_AGE_LIMIT) {
        char fen[128], text[8] = {};
        WriteFen(*mainThread.current, fen);
        if (BookProbe(BookFile, text, fen, RandBook != 0) == 0) {
            Move m = BookMoveToLegal(*mainThread.current, text);
            if (m) {
                result = PackResult(m, 0);
                fromBook = true;
            } else {
                Out("#DEBUG: book move %s is not legal here\n", text);
            }
        }
    }

    // 3. The search. The monitor starts once the time control is complete,
    // since a ponder hit hands it to the time manager at once.
    if (!fromBook) {
        timeControl.start = NowMs();
        if (monitor)
            StartPonderMonitor(ProtocolMode.load());
        else
            AllocateTime(timeControl, searchAge);
        Out("#DEBUG: start Think\n");
        result = Think(mainThread);
        Out("#DEBUG: end Think\n");
        ponder = ponderMove;
    } else if (monitor) {
        StartPonderMonitor(ProtocolMode.load());
    }
    PonderSearchDone();

    // 4. Hold the move until the monitor releases it.
    Out("#DEBUG: start Delay\n");
    while (ponderWait.load()) SleepMs(100);
    WaitPonderMonitor();
    Out("#DEBUG: end Delay\n");
    // A timer still running ends now, not inside the next search: the stop flag
    // alone could be cleared by the next search before the timer looks at it.
    RetireTimers();
    StopSearch.store(true);

    // 5. Play and print it; a position without moves gets "0000".
    Move m = ResultMove(result);
    if (m) {
        mainThread.current = MakeMove(mainThread.current, m);
        if (ponder && !IsLegalMove(*mainThread.current, ponder)) ponder = 0;
    }
    PrintBestMove(result, m ? ponder : 0);
    GameEnd(*mainThread.current);
}

// Commands, matched on the first characters of the line, in this order:
//   isready      7   clear the tables, allow a ponder move, "readyok"
//   ucinewgame  10   clear the tables and the stop flag, new game
//   position     8   set the game position
//   go           2   play a move
//   q            1   end the program
// Everything else (uci, setoption, stop, ponderhit, ...) is ignored.
// A book without one entry (polyglot's make-book writes one from too few
// games) would be asked in silence for every opening move: say so once.
static void ReportEmptyBook() {
    if (Book && BookEntryCount(BookFile) == 0)
        Out("Book file %s holds no entry: the engine searches every move\n", BookFile);
}

int UciLoop() {
    Out("id name %s\n", ENGINE_NAME);
    Out("id author %s\n", ENGINE_AUTHOR);
    Out("option name Ponder type check default true\n");
    Out("option name OwnBook type check default true\n");
    SetUpTables();
    ReportEmptyBook();
    Out("uciok\n");

    std::string line;
    for (;;) {
        if (!ReadLine(line)) return 1;  // the end of input ends the program
        if (Prefix(line, "isready")) {
            ClearTables();
            ponderAllowed.store(1);
            Out("readyok\n");
        } else if (Prefix(line, "ucinewgame")) {
            ClearTables();
            StopSearch.store(false);
            mainThread.current = NewGame(mainThread);
        } else if (Prefix(line, "position")) {
            SetPosition(line);
        } else if (Prefix(line, "go")) {
            Go(line);
        } else if (!line.empty() && line[0] == 'q') {
            return 1;
        }
    }
}
