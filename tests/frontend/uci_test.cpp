// The UCI loop and the pondering monitor, driven through the real binary.
// The game position is read back through a book written by the test: a book
// that holds only the expected position answers "go" without a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "board/position.h"
#include "book/book.h"
#include "common/engine_process.h"

namespace {

// The mode prompt, whose line the "uci" line ends.
const std::string MODE_PROMPT = "enter 'console' for console mode... \n";
const std::string ENTRY_LINES =
    "id name corvanite\n"
    "id author Quenholt\n"
    "option name Ponder type check default true\n"
    "option name OwnBook type check default true\n"
    "Allocated 16 MB for the Hash Table\n";
constexpr uint64_t START_KEY = 0x463B96181691FC9CULL;
const char* const BOOK_NAME = "test.bin";

// Settings: the depth limit, the helper count and whether the test book is on.
std::string Ini(int maxDepth, bool book = false, int threads = 1) {
    return "[ENGINE]\nMaxDepth=" + std::to_string(maxDepth) + "\nThread=" + std::to_string(threads) +
           "\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=" + (book ? "1" : "0") + "\nBookFile=" + BOOK_NAME +
           "\nRandBook=0\n[TABLEBASE]\nSyzygy=0\n";
}

// What the engine printed after the mode prompt.
std::string UciPart(const std::string& out) {
    size_t at = out.find(MODE_PROMPT);
    return at == std::string::npos ? "" : out.substr(at + MODE_PROMPT.size());
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The move of a "bestmove" line ("" when there is none).
std::string BestOf(const std::string& line) {
    if (line.compare(0, 9, "bestmove ") != 0) return "";
    return line.substr(9, line.find(' ', 9) == std::string::npos ? std::string::npos : line.find(' ', 9) - 9);
}

// The game after fen and moves, in this process's own board code.
Position* Game(const std::string& fen, const std::string& moves) {
    static PositionStack st;
    st.current = NewGame(st);
    EXPECT_EQ(ParseFen(st, fen.c_str(), moves.empty() ? nullptr : moves.c_str()), 1) << fen << " | " << moves;
    return st.current;
}

std::string FenOf(const std::string& fen, const std::string& moves) {
    char text[128];
    WriteFen(*Game(fen, moves), text);
    return text;
}

std::set<std::string> LegalMoves(const std::string& fen, const std::string& moves) {
    Position* p = Game(fen, moves);
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(*p, list);
    std::set<std::string> texts;
    for (MoveEntry* e = list; e < end; e++) {
        char t[6];
        MoveToText(t, e->move, p->blackToMove);
        texts.insert(t);
    }
    return texts;
}

// A legal move of the position that a book can name unchanged.
std::string SomeLegalMove(const std::string& fen, const std::string& moves) {
    for (const std::string& m : LegalMoves(fen, moves))
        if (m != "e1h1" && m != "e1a1" && m != "e8h8" && m != "e8a8") return m;
    return "";
}

// Polyglot code of a coordinate text such as "e2e4".
uint16_t Code(const std::string& text) {
    int from = (text[1] - '1') * 8 + (text[0] - 'a');
    int to = (text[3] - '1') * 8 + (text[2] - 'a');
    return uint16_t(from << 6 | to);
}

// Writes the entries (key, move code) sorted, big-endian, weight 1.
void WriteBook(const std::string& folder, std::vector<std::pair<uint64_t, uint16_t>> entries) {
    std::sort(entries.begin(), entries.end());
    FILE* f = fopen((folder + "/" + BOOK_NAME).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const auto& [key, move] : entries) {
        unsigned char b[16] = {};
        for (int i = 0; i < 8; i++) b[i] = (unsigned char)(key >> (56 - 8 * i));
        b[8] = (unsigned char)(move >> 8), b[9] = (unsigned char)move;
        b[11] = 1;
        fwrite(b, 1, 16, f);
    }
    fclose(f);
}

// Starts the protocol on a running session.
void Enter(EngineSession& s) {
    s.Send("uci");
    ASSERT_NE(s.WaitFor("uciok"), "");
}

// A session with a book that names `move` for the position after fen and moves.
struct ProbeSession {
    EngineSession s{Ini(2, true)};
    std::string move;
    ProbeSession(const std::string& fen, const std::string& moves) {
        move = SomeLegalMove(fen, moves);
        WriteBook(s.folder, {{BookKey(FenOf(fen, moves).c_str()), Code(move)}});
        Enter(s);
    }
    // Sends go; true when the book answered with its move, i.e. the engine's
    // game position is the expected one.
    bool AnswersFromBook() {
        size_t from = s.Output().size();
        s.Send("go");
        std::string line = s.WaitFor("bestmove", 60);
        EXPECT_NE(line, "");
        bool searched = s.Output().find("#DEBUG: start Think", from) != std::string::npos;
        return !searched && BestOf(line) == move;
    }
};

TEST(UciEntry, LinesAllocationsAndIgnoredCommands) {
    // Helper pawn tables are announced in their order, after the hash table.
    RunResult r = RunEngine("uci\nquit\n", Ini(2, false, 2));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(UciPart(r.out), ENTRY_LINES +
                                  "Allocated 1 MB for the HashPawn Table for Thread 1\n"
                                  "Allocated 1 MB for the HashPawn Table for Thread 2\n"
                                  "uciok\n");

    // Commands the loop does not know, or reads only while pondering, print nothing.
    const std::string entry = ENTRY_LINES + "Allocated 1 MB for the HashPawn Table for Thread 1\nuciok\n";
    r = RunEngine("uci\nstop\nponderhit\nsetoption name Hash value 1\nuci\ndebug on\n\nquit now\nisready\n",
                  Ini(2));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(UciPart(r.out), entry);

    // The end of input ends the program normally.
    r = RunEngine("uci\n", Ini(2));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(UciPart(r.out), entry);

    r = RunEngine("uci\nisready\nisready now\nq\nisready\n", Ini(2));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(UciPart(r.out), entry + "readyok\nreadyok\n");
}

TEST(UciPosition, StartposFenAndMoves) {
    struct Case {
        const char* command;
        const char* fen;
        const char* moves;
    } cases[] = {
        {"position startpos", START_FEN, ""},
        {"position startpos moves e2e4 e7e5", START_FEN, "e2e4 e7e5"},
        {"position startpos moves   e2e4    e7e5  ", START_FEN, "e2e4 e7e5"},
        {"position whatever moves e2e4", START_FEN, "e2e4"},  // any other word is the start position
        {"position", START_FEN, ""},
        {"position fen r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1", "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1",
         ""},
        {"position fen r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1 moves d4e3 e1c1",
         "r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1", "d4e3 e1c1"},
        {"position fen 4k3/8/8/8/8/8/8/R3K3 w Q - moves e1c1 e8e7", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
         "e1c1 e8e7"},
    };
    for (const Case& c : cases) {
        ProbeSession p(c.fen, c.moves);
        p.s.Send(c.command);
        EXPECT_TRUE(p.AnswersFromBook()) << c.command;
        EXPECT_EQ(p.s.Output().find("BAD FEN"), std::string::npos) << c.command;
    }
}

TEST(UciPosition, RejectedTextKeepsASoundPosition) {
    // Each case starts from the game after 1. d4; `fen` and `moves` give the
    // position the engine must hold after the rejected command.
    const std::string afterD4 = "d2d4";
    struct Case {
        std::string command;
        std::string fen;
        std::string moves;
    } cases[] = {
        {"position startpos moves e2e4 e7e5 e1e3 g1f3", START_FEN, "e2e4 e7e5"},  // illegal move
        {"position startpos moves e2e4 zz99 e7e5", START_FEN, "e2e4"},            // not a move
        {"position startpos moves e2e4 e7e", START_FEN, "e2e4"},                  // cut short
        {"position startpos moves e2e4 e7e5q1", START_FEN, "e2e4"},               // too long
        {"position startpos moves e7e5", START_FEN, ""},                          // wrong side
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", START_FEN, afterD4},           // no kings: nothing changes
        {"position fen", START_FEN, afterD4},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1 moves e2e4", START_FEN,
         afterD4},
    };
    for (const Case& c : cases) {
        ProbeSession p(c.fen, c.moves);
        p.s.Send("position startpos moves " + afterD4);
        p.s.Send(c.command);
        EXPECT_NE(p.s.WaitFor("#DEBUG: BAD FEN|MOVES!"), "") << c.command;
        EXPECT_TRUE(p.AnswersFromBook()) << c.command;
    }
}

TEST(UciPosition, RepeatedCommandsNeverClimbTheStack) {
    // 40 commands of 32 reversible plies each: a FEN written where the last one
    // ended would outgrow the stack within a few commands.
    const std::string fen = "k7/8/8/8/8/8/8/KR6 w - - 0 1";
    std::string list;
    for (int i = 0; i < 8; i++) list += " b1b2 a8a7 b2b1 a7a8";
    ProbeSession p(fen, list);
    for (int i = 0; i < 40; i++) p.s.Send("position fen " + fen + " moves" + list);
    EXPECT_TRUE(p.AnswersFromBook());
    EXPECT_EQ(p.s.Output().find("BAD FEN"), std::string::npos);

    // A list longer than the stack is played whole.
    std::string knights = "g1f3";
    for (int i = 0; i < 175; i++) knights += " g8f6 f3g1 f6g8 g1f3";
    ProbeSession q(START_FEN, knights);
    q.s.Send("position startpos moves " + knights);
    EXPECT_TRUE(q.AnswersFromBook());
    EXPECT_EQ(q.s.Output().find("BAD FEN"), std::string::npos);
}

TEST(UciGo, ClockKeywordsFollowTheSideToMove) {
    // The allocation line shows own time and the divisor; the divisor shows
    // how own and opponent time compare (20, -5 ahead, +5 behind, +5 short of
    // time, +15 in the opening), the allocation shows the increment.
    struct Case {
        const char* input;
        const char* line;  // after "#DEBUG: Allocated Time: "
        size_t times;
    } cases[] = {
        {"position startpos\ngo wtime 300000 btime 300000", "857  myTime: 30000 moveSpeed 35", 1},
        {"position startpos\ngo wtime 10005 btime 300000", "20  myTime: 1000 moveSpeed 45", 1},
        {"position startpos\ngo wtime 300000 btime 200000", "1000  myTime: 30000 moveSpeed 30", 1},
        {"position startpos moves e2e4\ngo wtime 300000 btime 200000", "500  myTime: 20000 moveSpeed 40", 1},
        {"position startpos\ngo wtime 300000 btime 300000 winc 2000 binc 5000",
         "1057  myTime: 30000 moveSpeed 35", 1},
        {"position startpos moves e2e4\ngo wtime 300000 btime 300000 winc 2000 binc 5000",
         "1357  myTime: 30000 moveSpeed 35", 1},
        {"position startpos\ngo wtime 120000 btime 300000 movestogo 40", "300  myTime: 12000 moveSpeed 0", 1},
        // Unknown words, searchmoves and its moves, mate and nodes change nothing.
        {"position startpos\ngo searchmoves e2e4 d2d4 wtime 300000 nodes 5 mate 3 btime 300000 depth",
         "857  myTime: 30000 moveSpeed 35", 1},
        // The word after a keyword is its value, and then a word of its own.
        {"position startpos\ngo wtime btime 300000", "0  myTime: 0 moveSpeed 45", 1},
        // A value keyword at the end of the line is ignored.
        {"position startpos\ngo wtime 300000 btime 300000 wtime", "857  myTime: 30000 moveSpeed 35", 1},
        {"position startpos\ngo wtime 300000 btime 300000 movestogo 30\ngo wtime 300000 btime 300000 "
         "movestogo",
         "1000  myTime: 30000 moveSpeed 0", 2},
        // A later "go" keeps every field it does not name.
        {"position startpos\ngo wtime 300000 btime 300000 winc 2000\nposition startpos\ngo wtime 300000 "
         "btime "
         "300000",
         "1057  myTime: 30000 moveSpeed 35", 2},
    };
    for (const Case& c : cases) {
        RunResult r = RunEngine(std::string("uci\n") + c.input + "\nquit\n", Ini(2));
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(Count(r.out, std::string("#DEBUG: Allocated Time: ") + c.line + "\n"), c.times)
            << c.input << "\n"
            << r.out;
        EXPECT_EQ(Count(r.out, "bestmove "), Count(c.input, "\ngo")) << c.input;
    }
}

// The deepest "info depth" of the output from `from` on.
int DeepestInfo(const std::string& out, size_t from) {
    int deepest = -1;
    for (size_t at = out.find("info depth ", from); at != std::string::npos;
         at = out.find("info depth ", at + 1))
        deepest = std::max(deepest, atoi(out.c_str() + at + 11));
    return deepest;
}

TEST(UciGo, DepthLimitStaysUntilChanged) {
    EngineSession s(Ini(3));
    Enter(s);
    s.Send("position startpos");
    struct Step {
        const char* go;
        int depth;
    } steps[] = {{"go depth 1", 3},
                 {"go depth 2", 2},
                 {"go", 2},
                 {"go depth 65", 2},
                 {"go depth 0", 2},
                 {"go depth 4", 4},
                 {"go wtime 300000 btime 300000", 4}};
    for (const Step& st : steps) {
        size_t from = s.Output().size();
        s.Send(st.go);
        ASSERT_NE(s.WaitFor("bestmove", 120), "") << st.go;
        EXPECT_EQ(DeepestInfo(s.Output(), from), st.depth) << st.go;
    }
}

TEST(UciGo, MoveTimeEndsTheSearchAndStays) {
    // Ten hours on the clock: only the move time of 20 ms can end these searches.
    EngineSession s(Ini(63));
    Enter(s);
    s.Send("position startpos");
    s.Send("go movetime 20 wtime 36000000 btime 36000000");
    EXPECT_NE(s.WaitFor("bestmove", 120), "");
    s.Send("position startpos moves e2e4");
    s.Send("go wtime 36000000 btime 36000000");
    EXPECT_NE(s.WaitFor("bestmove", 120), "");
}

TEST(UciGo, PonderMoveNeedsReadyAndOpponentTime) {
    EngineSession s(Ini(3));
    Enter(s);
    auto Go = [&](const std::string& moves, const char* go) {
        s.Send("position startpos" + (moves.empty() ? "" : " moves " + moves));
        s.Send(go);
        return s.WaitFor("bestmove", 120);
    };
    EXPECT_EQ(Go("", "go wtime 300000 btime 300000").find(" ponder "), std::string::npos);  // before isready
    s.Send("isready");
    std::string line = Go("", "go wtime 300000 btime 300000");
    size_t at = line.find(" ponder ");
    ASSERT_NE(at, std::string::npos) << line;
    // The ponder move is a legal reply to the best move.
    EXPECT_EQ(LegalMoves(START_FEN, BestOf(line)).count(line.substr(at + 8)), 1u) << line;
    // The opponent under 12 seconds takes the permission away until the next isready.
    EXPECT_EQ(Go("", "go wtime 300000 btime 11990").find(" ponder "), std::string::npos);
    EXPECT_EQ(Go("", "go wtime 300000 btime 300000").find(" ponder "), std::string::npos);
}

TEST(UciGo, PositionWithoutMovesAnswersNullMove) {
    RunResult r = RunEngine("uci\nposition fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo depth 3\nquit\n", Ini(3));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("bestmove 0000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1-0 {White mates}\n"), std::string::npos);
}

TEST(UciGo, GoAfterGoWithoutPositionKeepsPlaying) {
    // 900 moves of two bare kings, each "go" playing on the last one: the game
    // is longer than the position stack.
    std::string input = "uci\nposition fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n";
    for (int i = 0; i < 900; i++) input += "go\n";
    RunResult r = RunEngine(input + "quit\n", Ini(2), {}, 600);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Count(r.out, "bestmove "), 900u);
    EXPECT_EQ(Count(r.out, "bestmove 0000"), 0u);
}

TEST(UciPonder, PonderhitAfterTheSearchReleasesTheMove) {
    EngineSession s(Ini(2));
    Enter(s);
    s.Send("isready");
    s.Send("position startpos");
    s.Send("go ponder wtime 300000 btime 300000");
    ASSERT_NE(s.WaitFor("#DEBUG: go ponder"), "");
    ASSERT_NE(s.WaitFor("#DEBUG: start Delay", 60), "");
    // Held back; "isready" is read by the monitor and not answered.
    s.Send("isready");
    EXPECT_NE(s.WaitFor("#DEBUG: Command = isready"), "");
    EXPECT_EQ(s.WaitFor("bestmove", 1), "");
    s.Send("ponderhit");
    EXPECT_NE(s.WaitFor("#DEBUG: ponderhit "), "");
    // The hit still goes through the time manager.
    EXPECT_NE(s.WaitFor("#DEBUG: Allocated Time: 857  myTime: 30000 moveSpeed 35"), "");
    std::string line = s.WaitFor("bestmove", 60);
    EXPECT_EQ(LegalMoves(START_FEN, "").count(BestOf(line)), 1u) << line;
    EXPECT_NE(line.find(" ponder "), std::string::npos) << line;
    EXPECT_EQ(Count(s.Output(), "readyok"), 1u);
    EXPECT_NE(s.Output().find("#DEBUG: Start tPonderUCIMonitor\n"), std::string::npos);
    // The loop reads again.
    s.Send("isready");
    EXPECT_NE(s.WaitFor("readyok"), "");

    // An opponent under 12 seconds at the hit: no ponder move, although the
    // search was over before the hit came.
    s.Send("position startpos");
    s.Send("go ponder wtime 300000 btime 1000");
    ASSERT_NE(s.WaitFor("#DEBUG: start Delay", 60), "");
    s.Send("ponderhit");
    EXPECT_NE(s.WaitFor("#DEBUG: Allocated Time: 1000  myTime: 30000 moveSpeed 30"), "");
    line = s.WaitFor("bestmove", 60);
    EXPECT_EQ(line.find(" ponder "), std::string::npos) << line;
}

TEST(UciPonder, PonderhitTurnsTheSearchIntoATimedOne) {
    // No depth limit to speak of: after the hit only the clock ends the search.
    EngineSession s(Ini(63));
    Enter(s);
    s.Send("position startpos moves e2e4");
    s.Send("go ponder wtime 300000 btime 2000");
    ASSERT_NE(s.WaitFor("info depth  3", 60), "");
    EXPECT_EQ(s.Output().find("#DEBUG: Allocated Time"), std::string::npos);  // no clock while pondering
    s.Send("ponderhit");
    EXPECT_NE(s.WaitFor("#DEBUG: Allocated Time: 2  myTime: 200 moveSpeed 45"), "");
    std::string line = s.WaitFor("bestmove", 60);
    EXPECT_EQ(LegalMoves(START_FEN, "e2e4").count(BestOf(line)), 1u) << line;
}

TEST(UciPonder, StopEndsPonderingAndInfinite) {
    // The book holds the start position: pondering asks it, so it ponders a
    // later position; an infinite search never asks it.
    struct Case {
        const char* go;
        const char* moves;
    } cases[] = {{"go ponder wtime 300000 btime 300000", "e2e4"}, {"go infinite", ""}};
    for (const Case& c : cases) {
        EngineSession s(Ini(63, true));
        WriteBook(s.folder, {{START_KEY, Code("e2e4")}});
        Enter(s);
        s.Send(std::string("position startpos") + (*c.moves ? " moves " : "") + c.moves);
        s.Send(c.go);
        ASSERT_NE(s.WaitFor("info depth  2", 60), "") << c.go;
        // Well into the search; nothing but the stop can end it (the depth
        // limit is 63). That the running iteration is cut off rather than
        // finished is held by the search tests, how soon the answer comes is
        // measured by bench/answer_time.sh.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        s.Send("stop");
        EXPECT_NE(s.WaitFor("#DEBUG: stop "), "") << c.go;
        std::string line = s.WaitFor("bestmove", 60);
        EXPECT_EQ(LegalMoves(START_FEN, c.moves).count(BestOf(line)), 1u) << c.go << ": " << line;
        EXPECT_EQ(s.Output().find("#DEBUG: Allocated Time"), std::string::npos) << c.go;
    }
    RunResult r = RunEngine("uci\ngo infinite\nstop\nquit\n", Ini(63));
    EXPECT_NE(r.out.find("Command: infinite\n"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

TEST(UciPonder, BothKeywordsStartOneMonitor) {
    // A second monitor would be left reading after the release and swallow
    // the next commands.
    EngineSession s(Ini(3));
    Enter(s);
    s.Send("position startpos");
    s.Send("go ponder infinite");
    ASSERT_NE(s.WaitFor("#DEBUG: start Delay", 60), "");
    s.Send("ponderhit");
    ASSERT_NE(s.WaitFor("bestmove", 60), "");
    s.Send("isready");
    EXPECT_NE(s.WaitFor("readyok", 10), "");
    EXPECT_EQ(Count(s.Output(), "#DEBUG: Start tPonderUCIMonitor\n"), 1u);
}

TEST(UciPonder, ReleaseSentWithTheGoIsNeverLost) {
    // "stop" or "ponderhit" may be read before the search has begun.
    EngineSession s(Ini(63));
    Enter(s);
    for (int i = 0; i < 20; i++) {
        s.SendRaw("position startpos\ngo infinite\nstop\n");
        ASSERT_NE(s.WaitFor("bestmove", 60), "") << i;
        s.SendRaw("position startpos\ngo ponder wtime 300000 btime 300000\nstop\n");
        ASSERT_NE(s.WaitFor("bestmove", 60), "") << i;
        s.SendRaw("position startpos\ngo ponder wtime 1000 btime 300000\nponderhit\n");
        ASSERT_NE(s.WaitFor("bestmove", 60), "") << i;
    }
}

TEST(UciPonder, EndOfInputWhileWaitingStopsAndExits) {
    for (const char* go : {"go ponder wtime 300000 btime 300000", "go infinite"}) {
        RunResult r = RunEngine(std::string("uci\nposition startpos\n") + go + "\n", Ini(63), {}, 120);
        EXPECT_FALSE(r.timedOut) << go;
        EXPECT_EQ(r.status, 0) << go;
        EXPECT_EQ(Count(r.out, "bestmove "), 1u) << go;
    }
}

TEST(UciBook, HitNeedsNoSearchAndNamesNoPonderMove) {
    EngineSession s(Ini(63, true));
    WriteBook(s.folder, {{START_KEY, Code("e2e4")}, {START_KEY + 1, Code("a2a3")}});
    Enter(s);
    s.Send("isready");
    s.Send("position startpos");
    s.Send("go wtime 300000 btime 300000");
    EXPECT_EQ(s.WaitFor("bestmove", 60), "bestmove e2e4");
    const std::string& out = s.Output();
    size_t delay = out.find("#DEBUG: start Delay\n#DEBUG: end Delay\nbestmove e2e4\n");
    EXPECT_NE(delay, std::string::npos) << out;
    EXPECT_EQ(out.find("#DEBUG: start Think"), std::string::npos);
    EXPECT_EQ(out.find("#DEBUG: Allocated Time"), std::string::npos);

    // Pondering on a book move: held until the release.
    s.Send("position startpos");
    s.Send("go ponder wtime 300000 btime 300000");
    ASSERT_NE(s.WaitFor("#DEBUG: start Delay"), "");
    EXPECT_EQ(s.WaitFor("bestmove", 1), "");
    s.Send("ponderhit");
    EXPECT_EQ(s.WaitFor("bestmove", 60), "bestmove e2e4");
    EXPECT_EQ(s.Output().find("#DEBUG: start Think"), std::string::npos);
}

TEST(UciBook, IllegalBookMoveIsSearchedInstead) {
    EngineSession s(Ini(2, true));
    WriteBook(s.folder, {{START_KEY, Code("e2e5")}});
    Enter(s);
    s.Send("position startpos");
    s.Send("go");
    std::string line = s.WaitFor("bestmove", 60);
    EXPECT_EQ(LegalMoves(START_FEN, "").count(BestOf(line)), 1u) << line;
    EXPECT_NE(s.Output().find("#DEBUG: start Think"), std::string::npos);
}

TEST(UciBook, OnlyTheFirstFortySearchesOfAGame) {
    EngineSession s(Ini(2, true));
    WriteBook(s.folder, {{START_KEY, Code("e2e4")}});
    Enter(s);
    auto FromBook = [&]() {
        size_t from = s.Output().size();
        s.Send("position startpos");
        s.Send("go");
        EXPECT_NE(s.WaitFor("bestmove", 60), "");
        return s.Output().find("#DEBUG: start Think", from) == std::string::npos;
    };
    auto Search = [&](int n) {
        for (int i = 0; i < n; i++) {
            s.Send("position startpos moves g1f3");
            s.Send("go");
            ASSERT_NE(s.WaitFor("bestmove", 60), "");
        }
    };
    Search(40);
    EXPECT_TRUE(FromBook());  // search age 40
    Search(1);
    EXPECT_FALSE(FromBook());  // 41
    // A new game: the start position and the book again.
    s.Send("position startpos moves g1f3");
    s.Send("ucinewgame");
    s.Send("go");
    EXPECT_EQ(s.WaitFor("bestmove", 60), "bestmove e2e4");
}

// A book without a whole entry (make-book from too few games) is named once,
// as the protocol starts, and every move is searched.
TEST(UciBook, EmptyBookIsReportedOnceAndTheGameGoesOn) {
    const std::string line =
        std::string("Book file ") + BOOK_NAME + " holds no entry: the engine searches every move\n";
    for (const char* content : {"", "short"}) {
        EngineSession s(Ini(2, true));
        FILE* f = fopen((s.folder + "/" + BOOK_NAME).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(content, f);
        fclose(f);
        Enter(s);
        for (int i = 0; i < 2; i++) {
            s.Send("position startpos");
            s.Send("go");
            ASSERT_NE(s.WaitFor("bestmove", 60), "");
        }
        const std::string& out = s.Output();
        EXPECT_EQ(Count(out, line), 1u) << out;
        EXPECT_LT(out.find(line), out.find("uciok"));
        EXPECT_EQ(Count(out, "#DEBUG: start Think"), 2u);
    }
    // A book that is off, or holds an entry, is not named.
    for (bool on : {false, true}) {
        EngineSession s(Ini(2, on));
        if (on) WriteBook(s.folder, {{START_KEY + 1, Code("a2a3")}});
        Enter(s);
        EXPECT_EQ(s.Output().find("holds no entry"), std::string::npos);
    }
}

TEST(UciBook, MissingBookCostsOneLineAndASearch) {
    RunResult r = RunEngine("uci\nposition startpos\ngo\nquit\n", Ini(2, true));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Count(r.out, std::string(BOOK_NAME) + ": No such file or directory\n"), 1u) << r.out;
    EXPECT_EQ(Count(r.out, "bestmove "), 1u);
}

}  // namespace
