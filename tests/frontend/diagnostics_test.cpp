// The console's inspection and test commands, through standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_process.h"

namespace {

// Drives the engine's console as a child process and compares the text it prints with exact
// strings or patterns. Console sends a whole batch of commands at once and drops the start-up
// text. Reply then cuts out one command's answer, so its number is the command's place in the
// batch, and adding or removing a command shifts every later number. The score test also turns the
// printed tables into numbers through ParseBreakdown. The dump test uses an EngineSession instead,
// because it must act between two commands.
const std::string PROMPT = "\ncorvanite> ";

// What the console prints for the commands, from the first prompt on.
std::string Console(const std::string& commands) {
    // The leading "c" line selects console mode, so callers pass console commands only. The status
    // is checked with EXPECT because gtest's ASSERT macros need a function returning void.
    RunResult r = RunEngine("c\n" + commands);
    EXPECT_EQ(r.status, 0);
    size_t first = r.out.find(PROMPT);
    // Without a prompt the whole output is returned, so a failed comparison still shows what the
    // engine printed.
    return first == std::string::npos ? r.out : r.out.substr(first);
}

// The text between the n-th prompt and the next one (n from 1).
std::string Reply(const std::string& out, int n) {
    size_t pos = 0;
    // Each round leaves pos just behind a prompt. With "size\nkey\nq\n", n = 2 stops behind the
    // second prompt and yields the answer to "key". Too few prompts give an empty string, the same
    // result as for a command that prints nothing.
    for (int i = 0; i < n; i++) {
        pos = out.find(PROMPT, pos);
        if (pos == std::string::npos) return "";
        pos += PROMPT.size();
    }
    size_t end = out.find(PROMPT, pos);
    // PROMPT begins with a newline, which is cut off with it. An answer therefore keeps its own
    // final newline only if it printed one besides the prompt's.
    return out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

TEST(Diagnostics, SizeAndKeys) {
    std::string out = Console("size\nkey\ninv\nkey\nq\n");
    EXPECT_EQ(Reply(out, 1),
              "Hash record size: 16 byte  (128 bit)\n"
              "Hash Data   size:  8 byte  ( 64 bit)\n");
    std::smatch m;
    std::string keys = Reply(out, 2);
    ASSERT_TRUE(
        std::regex_match(keys, m, std::regex("HashKey \\(full\\): (\\d+)\nHashKey \\(inc\\) : (\\d+)\n")));
    EXPECT_EQ(m[1], m[2]);
    // Copied out as a string because the next regex_match overwrites m. The matched texts are also
    // named variables, since m only points into them.
    std::string stored = m[2];
    std::string flipped = Reply(out, 4);
    ASSERT_TRUE(
        std::regex_match(flipped, m, std::regex("HashKey \\(full\\): (\\d+)\nHashKey \\(inc\\) : (\\d+)\n")));
    EXPECT_NE(m[1], m[2]);
    EXPECT_EQ(m[2], stored);  // "inv" leaves the stored key alone
}

TEST(Diagnostics, HashStoreAndProbe) {
    // The first probe shows that nothing is stored yet, and the one after "clear" that the record
    // is gone again. The last store passes 300, which comes back as 300 - 256 = 44.
    std::string out = Console("hprobe\nhstore\nhprobe\nclear\nhprobe\nhstore 300\nhprobe\nq\n");
    EXPECT_EQ(Reply(out, 1), "Hash Probe KO\n");
    EXPECT_EQ(Reply(out, 2), "Stored with aging: 0\n");
    EXPECT_EQ(Reply(out, 3), "Hash Probe OK\n");
    EXPECT_EQ(Reply(out, 4), "");
    EXPECT_EQ(Reply(out, 5), "Hash Probe KO\n");
    EXPECT_EQ(Reply(out, 6), "Stored with aging: 44\n");  // the age is a byte
    EXPECT_EQ(Reply(out, 7), "Hash Probe OK\n");
}

TEST(Diagnostics, HashStoreWorksAfterASearch) {
    // A finished search leaves its stop flags up; the console store must still work.
    std::string out = Console("sd 3\ngo\nclear\nhstore 1\nhprobe\nq\n");
    // "clear" runs between the search and the store, so the probe's OK comes from "hstore" and not
    // from a record the search left behind. The two answers are matched as one text to show they
    // follow each other directly.
    EXPECT_NE(out.find("Stored with aging: 1\n" + PROMPT + "Hash Probe OK\n"), std::string::npos) << out;
}

TEST(Diagnostics, ThreadCount) {
    // 0, 25 and a missing number must each be passed over in silence; only the 4 sets up tables,
    // one for each thread.
    std::string out = Console("thread 0\nthread 25\nthread\nthread 4\nq\n");
    EXPECT_EQ(Reply(out, 1), "");
    EXPECT_EQ(Reply(out, 2), "");
    EXPECT_EQ(Reply(out, 3), "");
    EXPECT_EQ(Reply(out, 4),
              "Allocated 1 MB for the HashPawn Table for Thread 1\n"
              "Allocated 1 MB for the HashPawn Table for Thread 2\n"
              "Allocated 1 MB for the HashPawn Table for Thread 3\n"
              "Allocated 1 MB for the HashPawn Table for Thread 4\n"
              "Thread allocated for search: 4");
}

TEST(Diagnostics, TestPositionsAndTurn) {
    std::string out = Console("m8\nturn\nm1\nturn\nq\n");
    EXPECT_EQ(Reply(out, 1), "");
    EXPECT_EQ(Reply(out, 2), "Turn: WHITE\n");
    EXPECT_EQ(Reply(out, 4), "Turn: BLACK\n");
}

// Each word loads its own position, silently, whatever stood before: the texts
// without clocks ("p") or with a final blank ("o", "c", "mob") included.
TEST(Diagnostics, EveryTestPositionLoads) {
    const char* const words[16][2] = {
        {"n1", "3rk2r/ppp2ppp/8/3Pp3/8/8/PPP2PPP/R3K2R w KQk d6"},
        {"p", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -"},
        {"bug", "6k1/7p/3p3b/2pN4/4p3/8/1Pn2PPP/4K2R w K -"},
        {"killer", "r3qrk1/pp2ppbp/6p1/1Np5/P7/2PP3P/1P2QPP1/R2R2K1 w - -"},
        {"good", "r1bqkb1r/ppp2ppp/2n1pn2/8/2pP4/3BPN2/PP3PPP/RNBQK2R w KQkq -"},
        {"test", "r3k2r/p1p3pp/2pq1p2/4pb2/1bQ2n2/2N2N1P/PPPP1PP1/R1B1K1R1 w Qkq -"},
        {"m1", "5k2/8/6r1/5K2/8/8/7p/8 b - -"},
        {"m5", "8/RP6/2k5/8/8/6P1/7P/7K w - -"},
        {"m8", "8/7K/8/8/8/8/R7/7k w - -"},
        {"t", "r1bqkb1r/pp2pppp/3p1n2/6B1/3nP3/2N5/PPP2PPP/R2QKB1R b KQkq -"},
        {"o", "6k1/R5p1/4prp1/3pQ3/3N4/3b1P2/5P1P/2r3K1 w - -"},
        {"c", "r5k1/1pp2rbp/3p2p1/3Pp3/2P1P1q1/1NN2pBb/P6P/R2QR1K1 w - -"},
        {"d", "r7/pp1r1P2/3p2kn/1P2p2p/2P2p1B/8/P5P1/1R1R2K1 w - -"},
        {"e", "r1b2rk1/2q1bppp/pp2p3/2npP3/1n3P1P/2NBBN2/PPPQ2P1/1K1R3R w - -"},
        {"mob", "6kn/6pb/7p/8/2N5/8/3B2PP/6K1 w - -"},
        {"fianc", "6k1/pbp2npp/1p3p2/8/8/1P4P1/PBP2P1P/6K1 w - -"},
    };
    std::string commands;
    // Three commands per word put its own answer at 3 * i + 1 and the FEN at 3 * i + 2; for "p", i
    // = 1, these are answers 4 and 5. The "new" between words keeps one word's position from
    // passing for the next one's.
    for (const auto& w : words) commands += std::string(w[0]) + "\ngetboard\nnew\n";
    std::string out = Console(commands + "q\n");
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(Reply(out, 3 * i + 1), "") << words[i][0];
        EXPECT_EQ(Reply(out, 3 * i + 2), std::string("FEN: ") + words[i][1] + " \n") << words[i][0];
    }
}

TEST(Diagnostics, GenAndLegal) {
    std::string out = Console("gen\nlegal\nsetboard 4k3/8/8/8/8/8/3PPP2/r3K3 w - - 0 1\nlegal\nq\n");
    std::string gen = Reply(out, 1);
    // The count given to compare must equal the literal's length, here two lines of 11 characters;
    // change both together.
    EXPECT_EQ(gen.compare(0, 22, "Move: h2h4\nMove: g2g4\n"), 0) << gen;
    EXPECT_NE(gen.find("Move: b1a3\nTotal Legal moves: 20\n"), std::string::npos);
    std::string legal = Reply(out, 2);
    EXPECT_EQ(legal.compare(0, 18, "\nAll moves:    20\n"), 0) << legal;
    EXPECT_NE(legal.find("\nLegal moves:    20\n"), std::string::npos);
    EXPECT_NE(legal.find("\nCheck moves:    0\n"), std::string::npos);
    EXPECT_EQ(legal.find("Evasion"), std::string::npos);
    // The distance from the match to the end equals the length of the text itself, so nothing, not
    // even a move line, follows the zero count.
    EXPECT_EQ(legal.size() - legal.find("\nCheck moves:    0\n"),
              std::string("\nCheck moves:    0\n").size());
    // Mated by the rook on a1: no legal move, and the one evasion the
    // generator offers (the king along the line, to f1) is pseudo-legal only.
    std::string check = Reply(out, 4);
    EXPECT_NE(check.find("\nLegal moves:    0\n\nCheck moves:    "), std::string::npos) << check;
    size_t ev = check.find("\nEvasion moves:    1\nMove: e1f1\n");
    ASSERT_NE(ev, std::string::npos) << check;
    EXPECT_EQ(ev + std::string("\nEvasion moves:    1\nMove: e1f1\n").size(), check.size());
}

TEST(Diagnostics, ExchangeSelfTestPrintsEveryCase) {
    // The exchange as designed (either side may stop, knight 300, bishop 325,
    // queen 975), worked by hand; case 24 is the position whose opponent stands
    // in check, so its best capture takes the king.
    const int designed[25] = {0,   125, -200, 300, 500, 0,  675, -675, -675, 100, -25,  -200, -200,
                              100, 100, 0,    0,   0,   25, 100, -25,  -200, 175, -875, -550};
    std::string out = Reply(Console("see\nq\n"), 1);
    // Group 1 is the case number and group 4 the value of the given move, the only one compared
    // with the designed list. The pattern stops before the closing newline because the next
    // record's match has to begin with it.
    std::regex record(
        "\nTestCase +(\\d+) +Score: +(-?\\d+)\nMove: +(\\S+) +SEE move: +(-?\\d+)\nBest: +(\\S+) +SEE best: "
        "+(-?\\d+)");
    int cases = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), record), end; it != end; ++it) {
        // Stops before designed is read past its 25 values. The index runs from 0 and the printed
        // numbers from 1, so case 24 is checked against designed[23], which is -875.
        ASSERT_LT(cases, 25);
        EXPECT_EQ(std::stoi((*it)[4]), designed[cases]) << "case " << (*it)[1];
        cases++;
    }
    EXPECT_EQ(cases, 25) << out;
    EXPECT_NE(out.find("\nTestCase  2                      Score:            150\n"
                       "Move:               d3e5      SEE move:            125\n"
                       "Best:               d3e5      SEE best:            125\n"),
              std::string::npos)
        << out;
    // A five-character move text, and the capture of the king in check.
    EXPECT_NE(out.find("\nTestCase 24                      Score:              0\n"
                       "Move:              d7d8q      SEE move:           -875\n"
                       "Best:               f3f8      SEE best:          10000\n"),
              std::string::npos)
        << out;
}

// Column totals of one side's table in the breakdown print, and its outpost cells.
struct SideTable {
    // The numbers of the "| Total" row in print order: six columns, then the grand total at index
    // 6.
    std::vector<int> totals;
    int outposts = 0;
};

std::vector<SideTable> ParseBreakdown(const std::string& text) {
    std::vector<SideTable> sides;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Either heading opens a new table, and the rows below it go to the last one opened. Lines
        // before the first heading are skipped, as back() on an empty vector is undefined.
        if (line == "Side to move" || line == "Opponent") sides.emplace_back();
        if (sides.empty()) continue;
        // Splits a row at its bars. A row starts with a bar, so cell 0 is empty, cell 1 holds the
        // row's name and the values begin at cell 2.
        auto cells = [&](const std::string& l) {
            std::vector<std::string> c;
            std::stringstream ss(l);
            std::string cell;
            while (std::getline(ss, cell, '|')) c.push_back(cell);
            return c;
        };
        if (line.rfind("| Outpost", 0) == 0) {
            // Only cells with a digit or a minus sign are added up, because std::stoi throws on a
            // blank cell.
            for (const std::string& c : cells(line))
                if (c.find_first_of("-0123456789") != std::string::npos &&
                    c.find("Outpost") == std::string::npos)
                    sides.back().outposts += std::stoi(c);
        }
        if (line.rfind("| Total", 0) == 0) {
            std::vector<std::string> c = cells(line);
            for (size_t i = 2; i < c.size(); i++) sides.back().totals.push_back(std::stoi(c[i]));
        }
    }
    return sides;
}

TEST(Diagnostics, ScoreBreakdownAddsUp) {
    const char* fens[] = {
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10",
        "8/5pk1/6p1/8/3P4/5PK1/8/8 w - - 0 1",
        "8/8/4k3/3r4/8/3RK3/3P4/8 b - - 0 1",
        "6k1/5ppp/8/8/8/8/1B3PPP/2N3K1 w - - 0 1",
        "6k1/pp3ppp/8/3N4/4P3/8/PP3PPP/3R2K1 w - - 0 30",  // a knight outpost for the side to move
    };
    std::string commands;
    for (const char* f : fens) commands += std::string("setboard ") + f + "\nscore\n";
    std::string out = Console(commands + "q\n");
    for (int i = 0; i < int(std::size(fens)); i++) {
        // Each FEN takes two commands, "setboard" and "score", so the scores are answers 2, 4, 6
        // and so on.
        std::string reply = Reply(out, 2 * i + 2);
        std::vector<SideTable> sides = ParseBreakdown(reply);
        ASSERT_EQ(sides.size(), 2u) << reply;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(reply, m, std::regex("\nScore: (-?\\d+)\n$"))) << reply;
        ASSERT_EQ(sides[0].totals.size(), 7u);
        ASSERT_EQ(sides[1].totals.size(), 7u);
        // The outpost cells are not part of the printed grand total, so they are added here to
        // reach the final score.
        int own = sides[0].totals[6] + sides[0].outposts, enemy = sides[1].totals[6] + sides[1].outposts;
        int columns = 0;
        for (int c = 0; c < 6; c++) columns += sides[0].totals[c];
        EXPECT_EQ(columns, sides[0].totals[6]) << fens[i];
        // The score is seen from the side to move, with a constant 10 added: totals of 120 and 100
        // must print as 30. Positions with Black to move need no change of sign.
        EXPECT_EQ(own + 10 - enemy, std::stoi(m[1])) << fens[i] << "\n" << reply;
    }
}

TEST(Diagnostics, DumpNeedsItsFolder) {
    // Black to move: moves, the empty ones too, are written for Black.
    EngineSession s;
    // The folder has to appear between two "dump" commands, which a batch sent all at once could
    // not arrange.
    s.Send("c");
    s.Send("m1");
    s.Send("key");
    std::string key = s.WaitFor("HashKey (inc) : ");
    key = key.substr(key.find(": ") + 2);
    s.Send("hstore 3");
    s.Send("dump");
    // Waiting for the refusal proves that the first "dump" has run before the folder exists;
    // without it, mkdir could come first and the refusal would never be printed.
    s.WaitFor("File non trovato");
    mkdir((s.folder + "/DumpHash").c_str(), 0755);
    s.Send("dump");
    s.Send("q");
    // The file is read only after the engine has ended, when its output is completely written.
    EXPECT_EQ(s.Wait(), 0);
    std::ifstream csv(s.folder + "/DumpHash/dump.csv");
    std::string header, line, last;
    std::getline(csv, header);
    EXPECT_EQ(header, "Key;Score;Depth;Age;Best;Flags;");
    int lines = 0, empty = 0;
    while (std::getline(csv, line)) {
        lines++;
        // Empty records are counted and any other line is kept in last, so the stored record is
        // found wherever its key placed it.
        if (line == "0;0;0;0;a8a8;0;")
            empty++;
        else
            last = line;
    }
    // 16 MB divided by the 16 bytes of a record gives 1048576 lines, the same number as in the
    // "Tot:" line.
    EXPECT_EQ(lines, 1 << 20);  // a 16 MB table, without the four extra entries
    EXPECT_EQ(empty, lines - 1);
    // In the header's order: the key read earlier, score 100, depth 1, the age 3 given to
    // "hstore", the empty move and flag 1.
    EXPECT_EQ(last, key + ";100;1;3;a8a8;1;");
    EXPECT_NE(s.Output().find("Tot: 1048576\n"), std::string::npos);
}

}  // namespace
