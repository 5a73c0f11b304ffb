// The console's "inv": handing the move over, also on input meant to break the game.
#include <gtest/gtest.h>

#include <string>

#include "common/engine_process.h"

namespace {

const std::string PROMPT = "\ncorvanite> ";

// Everything the console printed after the given commands.
std::string Console(const std::string& commands) {
    RunResult r = RunEngine("c\n" + commands);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(r.timedOut);
    return r.out;
}

// The text of the last "FEN: " line.
std::string LastFen(const std::string& out) {
    size_t at = out.rfind("FEN: ");
    if (at == std::string::npos) return "";
    return out.substr(at + 5, out.find('\n', at) - at - 5);
}

TEST(ConsoleInvert, RefusedWhileInCheck) {
    // Passing here would let the rook take the king; the next commands must
    // still see a sound position.
    std::string out = Console(
        "setboard 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1\ninv\nturn\ngetboard\ne2e1\nlegal\ne1e2\ngetboard\nq\n");
    EXPECT_NE(
        out.find(PROMPT + "Error (king in check): cannot invert ChessBoard\n" + PROMPT + "Turn: WHITE\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Illegal move: e2e1\n"), std::string::npos);
    EXPECT_NE(out.find("\nEvasion moves:    "), std::string::npos);
    EXPECT_EQ(LastFen(out), "4k3/8/8/8/8/8/4K3/8 b - - ");
}

TEST(ConsoleInvert, DropsTheEnPassantFileOfThePassingSide) {
    // After e2e4 and "inv" White moves again; the old e-file right would let
    // d5 "capture en passant" onto the knight's square.
    std::string out = Console(
        "setboard 4k3/8/4n3/3P4/8/8/4P3/4K3 w - - 0 1\ne2e4\ninv\ngetboard\ngen\nd5e6\ngetboard\nq\n");
    EXPECT_NE(out.find("FEN: 4k3/8/4n3/3P4/4P3/8/8/4K3 w - - \n"), std::string::npos) << out;
    EXPECT_NE(out.find("Total Legal moves: 8\n"), std::string::npos) << out;
    EXPECT_EQ(LastFen(out), "4k3/8/4P3/8/4P3/8/8/4K3 b - - ");
    // Without a double step the key test still sees the turned side.
    std::string keys = Console("inv\nkey\ninv\nkey\nq\n");
    size_t full = keys.find("HashKey (full): "), inc = keys.find("HashKey (inc) : ");
    ASSERT_NE(inc, std::string::npos);
    EXPECT_NE(keys.substr(full + 16, keys.find('\n', full) - full - 16),
              keys.substr(inc + 16, keys.find('\n', inc) - inc - 16));
}

}  // namespace
