// Start-up, mode selection and the console, driven through standard input.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_process.h"

namespace {

const std::string RULE(79, '-');
const std::string BANNER = RULE + "\ncorvanite chess engine by Quenholt\nVersion 1.0\n\n" +
                           "Thread allocated for lazySMP: 1\n" + RULE + "\n\n" +
                           "enter 'console' for console mode... ";
const std::string CONSOLE_ENTRY =
    "Allocated 16 MB for the Hash Table\n"
    "Allocated 1 MB for the HashPawn Table for Thread 1\n"
    "\nWelcome in corvanite\ntype \"help\" to show commands list\n";
const std::string PROMPT = "\ncorvanite> ";

// The board print for eight rank texts, rank 8 first, one character per file.
std::string Board(const char* const ranks[8]) {
    std::string border = "  +---+---+---+---+---+---+---+---+\n";
    std::string s = "\n\n" + border;
    for (int r = 0; r < 8; r++) {
        s += std::to_string(8 - r) + " |";
        for (int f = 0; f < 8; f++) s += std::string(" ") + ranks[r][f] + " |";
        s += "\n" + border;
    }
    return s + "\n    A   B   C   D   E   F   G   H\n\n";
}

const char* const START[8] = {"rnbqkbnr", "pppppppp", "        ", "        ",
                              "        ", "        ", "PPPPPPPP", "RNBQKBNR"};
const char* const AFTER_E4[8] = {"rnbqkbnr", "pppppppp", "        ", "        ",
                                 "    P   ", "        ", "PPPP PPP", "RNBQKBNR"};

// Console output of the given commands (each followed by a prompt), after entry.
std::string Console(const std::string& commands) {
    RunResult r = RunEngine("c\n" + commands);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.compare(0, BANNER.size() + CONSOLE_ENTRY.size(), BANNER + CONSOLE_ENTRY), 0) << r.out;
    return r.out.substr(std::min(r.out.size(), BANNER.size() + CONSOLE_ENTRY.size()));
}

TEST(StartUp, BannerAndModeLines) {
    struct Case {
        const char* input;
        const char* expectedAfterBanner;
    } cases[] = {
        {"quit\n", ""},
        {"quitting now\n", ""},
        {"\n\nxyzzy\nquit\n", ""},  // empty and unknown lines are ignored silently
        {"", ""},                   // end of input ends the program
        {"\r\nquit\r\n", ""},       // CRLF line ends
    };
    for (const Case& c : cases) {
        RunResult r = RunEngine(c.input);
        EXPECT_FALSE(r.timedOut) << c.input;
        EXPECT_EQ(r.status, 0) << c.input;
        EXPECT_EQ(r.out, BANNER + c.expectedAfterBanner) << c.input;
    }
}

TEST(StartUp, ConsoleEntryAndQuitWords) {
    for (const char* quit : {"q", "quit", "qwerty"}) {
        EXPECT_EQ(Console(std::string(quit) + "\n"), PROMPT) << quit;
    }
    EXPECT_EQ(Console(""), PROMPT);  // end of input inside the console
    // Any word starting with c enters the console; "uci" is tested first.
    RunResult r = RunEngine("cxyz\nq\n");
    EXPECT_EQ(r.out, BANNER + CONSOLE_ENTRY + PROMPT);
}

TEST(Console, HelpAndUnknownCommands) {
    std::string help =
        "new            - new game\n"
        "perft          - run perft test\n"
        "setboard [FEN] - set position from FEN\n"
        "getboard       - get FEN position\n"
        "b              - show ChessBoard\n"
        "turn           - show Turn\n"
        "inv            - invert ChessBoard\n"
        "go             - start search\n"
        "undo           - undo last move\n"
        "memory [MB]    - Allocate MB for HashTable\n"
        "sd [N]         - set search depth (2..63)\n"
        "st [N]         - set search time per move (seconds)\n"
        "e2e4, e7e8q    - play a move\n"
        "quit           - exit\n";
    EXPECT_EQ(Console("help\nhelp me\n\nq\n"), PROMPT + help + PROMPT + "Error (unknown command): help me\n" +
                                                   PROMPT + "Error (unknown command): \n" + PROMPT);
}

TEST(Console, MovesUndoTurnAndBoard) {
    std::string out = Console("b\ne2e4\nturn\nundo\nturn\ne2e5\nq\n");
    EXPECT_EQ(out, PROMPT + Board(START) + PROMPT + Board(AFTER_E4) + PROMPT + "Turn: BLACK\n" + PROMPT +
                       PROMPT + "Turn: WHITE\n" + PROMPT + "Illegal move: e2e5\n" + Board(START) + PROMPT);
}

TEST(Console, TypedMovesAnnounceTheGameEnd) {
    // The board comes first, then the game-end line.
    const char* const MATED[8] = {"rnb kbnr", "pppp ppp", "        ", "    p   ",
                                  "      Pq", "     P  ", "PPPPP  P", "RNBQKBNR"};
    std::string tail = PROMPT + Board(MATED) + "0-1 {Black mates}\n" + PROMPT;
    std::string out = Console("f2f3\ne7e5\ng2g4\nd8h4\nq\n");
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The start position on the board for the third time.
    std::string shuffle = "g1f3\ng8f6\nf3g1\nf6g8\n";
    tail = PROMPT + Board(START) + "1/2-1/2 {Draw by repetition}\n" + PROMPT;
    out = Console(shuffle + shuffle + "q\n");
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(out.find("{Draw"), out.rfind("{Draw"));
}

TEST(Console, PromotionNeedsItsLetter) {
    std::string out = Console("setboard 8/4P3/8/8/8/k7/8/K7 w - - 0 1\ne7e8\ne7e8q\ngetboard\nq\n");
    EXPECT_NE(out.find("Illegal move: e7e8\n"), std::string::npos);
    EXPECT_NE(out.find("FEN: 4Q3/8/8/8/8/k7/8/K7 b - - \n"), std::string::npos) << out;
}

TEST(Console, SetboardGetboardAndBadFen) {
    EXPECT_EQ(Console("getboard\nq\n"),
              PROMPT + "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - \n" + PROMPT);
    // A rejected FEN leaves the start position of the new game.
    std::string out = Console("e2e4\nsetboard 8/8/8/8 w - -\ngetboard\nsetboard\ngetboard\nq\n");
    std::string fen = "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - \n";
    EXPECT_EQ(out.substr(out.size() - (fen.size() + PROMPT.size()) * 1), fen + PROMPT);
    size_t first = out.find(fen);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find(fen, first + 1), std::string::npos);
    std::string black =
        Console("setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 9\ngetboard\nturn\ninv\nturn\nq\n");
    EXPECT_NE(black.find("FEN: r3k2r/8/8/8/8/8/8/R3K2R b KQkq - \n"), std::string::npos) << black;
    EXPECT_NE(black.find("Turn: BLACK\n" + PROMPT + PROMPT + "Turn: WHITE\n"), std::string::npos);
}

TEST(Console, RangeErrors) {
    const std::string depth = "Error (depth out of bound): Insert depth between 2 and 63\n";
    const std::string time = "Error (movetime out of bound): Insert movetime > 0 \n";
    const std::string memory =
        "Error: insert a number between 4 and 8192 \n"
        "tellusererror Error (size out of bound): Insert size between 4 and 8192\n";
    EXPECT_EQ(Console("sd 1\nsd 9999\nsd 63\nsd\nsd x\nq\n"),
              PROMPT + depth + PROMPT + PROMPT + PROMPT + depth + PROMPT + depth + PROMPT);
    EXPECT_EQ(Console("st 0\nst -3\nst 5\nst\nq\n"),
              PROMPT + time + PROMPT + time + PROMPT + PROMPT + time + PROMPT);
    EXPECT_EQ(Console("memory 0\nmemory 8193\nmemory\nmemory 2\nq\n"),
              PROMPT + memory + PROMPT + memory + PROMPT + memory + PROMPT +
                  "Allocated 2 MB for the Hash Table\n" + PROMPT);
}

TEST(Console, LongLinesStayWhole) {
    // One long line is one command, never several.
    std::string line = "x" + std::string(5000, 'y') + "e2e4";
    std::string out = Console(line + "\nb\nq\n");
    EXPECT_EQ(out, PROMPT + "Error (unknown command): " + line + "\n" + PROMPT + Board(START) + PROMPT);
}

// Counts 1.4 billion nodes: left out of the sanitizer runs.
TEST(SlowConsole, PerftBenchmarkMatchesExpectedCounts) {
    std::string out = Console("perft\nq\n");
    size_t pos = 0;
    int records = 0;
    while ((pos = out.find("Expected value:         ", pos)) != std::string::npos) {
        size_t e = out.find('\n', pos);
        std::string expected = out.substr(pos + 24, e - pos - 24);
        size_t c = out.find("Calculated value:       ", e);
        ASSERT_NE(c, std::string::npos);
        std::string calculated = out.substr(c + 24, out.find('\n', c) - c - 24);
        EXPECT_EQ(expected, calculated);
        pos = c;
        records++;
    }
    EXPECT_EQ(records, 6);
    EXPECT_NE(out.find("Running benchmark. . .Expected value:         119060324\n"), std::string::npos);
    EXPECT_NE(out.find("Total nodes:            1361558651\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Raw nodes/s:            "), std::string::npos);
    EXPECT_NE(out.find("Total elapsed time:     "), std::string::npos);
}

TEST(CommandLine, PerftDivide) {
    RunResult r = RunEngine("", SMALL_INI, {"perft", "2"});
    EXPECT_EQ(r.status, 0);
    // Quiet moves are tried from the last generated (h2h4) back to the first (b1a3).
    EXPECT_EQ(r.out.compare(0, 18, "h2h4: 20\ng2g4: 20\n"), 0) << r.out;
    EXPECT_NE(r.out.find("\nb1a3: 20\n\nNodes searched: 400\n"), std::string::npos) << r.out;
    RunResult kiwi = RunEngine(
        "", SMALL_INI, {"perft", "3", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"});
    EXPECT_NE(kiwi.out.find("Nodes searched: 97862\n"), std::string::npos) << kiwi.out;
    // The only move mates; the total is Perft's count of 1, not the sum of the lines.
    RunResult mate = RunEngine("", SMALL_INI, {"perft", "2", "6rk/6p1/8/8/6p1/5p2/5P1K/6BR w - - 0 1"});
    EXPECT_EQ(mate.out, "h2g3: 0\n\nNodes searched: 1\n");
    EXPECT_NE(RunEngine("", SMALL_INI, {"perft", "2", "not a fen"}).status, 0);
    EXPECT_NE(RunEngine("", SMALL_INI, {"perft", "x"}).status, 0);
}

// OpenBench reads a bench from its last line up, every character that is neither
// a letter, a digit nor a blank made a blank: the node count from the first line
// holding "N nodes", "nodes N" or "nodes searched N", the speed from "N nps",
// "nps N" or "nodes second N" (case ignored).
TEST(CommandLine, BenchEndsAsOpenBenchReadsIt) {
    RunResult r = RunEngine("", SMALL_INI, {"bench", "3"});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::regex nodesRule("([0-9]+ NODES)|(NODES[ ]+[0-9]+)|(NODES SEARCHED[ ]+[0-9]+)",
                               std::regex::icase);
    const std::regex speedRule("([0-9]+ NPS)|(NPS[ ]+[0-9]+)|([0-9]+ NODES SECOND)|(NODES SECOND[ ]+[0-9]+)",
                               std::regex::icase);
    const std::regex number("[0-9]+");
    std::string nodes, speed;
    std::smatch m, n;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string line = std::regex_replace(*it, std::regex("[^a-zA-Z0-9 ]+"), " ");
        std::string found;
        if (nodes.empty() && std::regex_search(line, m, nodesRule) &&
            std::regex_search(found = m.str(), n, number))
            nodes = n.str();
        if (speed.empty() && std::regex_search(line, m, speedRule) &&
            std::regex_search(found = m.str(), n, number))
            speed = n.str();
    }
    ASSERT_FALSE(nodes.empty() || speed.empty()) << r.out;
    EXPECT_NE(r.out.find("\nNodes searched: " + nodes + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Nodes/second    : " + speed + "\n"), std::string::npos) << r.out;
}

// The version and the commit, then the end: the banner's settings and the mode line are never reached.
TEST(CommandLine, VersionNamesTheCommit) {
    RunResult r = RunEngine("uci\n", SMALL_INI, {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex("corvanite 1\\.0 \\(commit ([0-9a-f]{40}(\\+changes)?|unknown)\\)\n")))
        << r.out;
}

}  // namespace
