// A book move is played only when it is legal in the game position.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/move.h"
#include "book/book.h"

namespace {

PositionStack game;

// Each call starts the shared stack over, so a reference from an earlier call must not be used
// after the next one. The parse is checked with EXPECT because ASSERT needs a function that
// returns void.
const Position& GamePosition(const char* fen) {
    game.current = NewGame(game);
    EXPECT_EQ(ParseFen(game, fen, nullptr), 1) << fen;
    return *game.current;
}

TEST(BookMoveToLegal, AcceptsOnlyLegalMoves) {
    // Castling is given as the king's own move, e1g1 and not e1h1. With a black rook on f8 the
    // king would cross the attacked f1 on its way to g1, while e1c1 crosses only d1 and stays
    // legal.
    const struct {
        const char* fen;
        const char* text;
        bool legal;
    } cases[] = {
        {START_FEN, "e2e4", true},
        {START_FEN, "g1f3", true},
        {START_FEN, "e2e5", false},
        {START_FEN, "e1g1", false},  // pieces in the way
        {START_FEN, "e7e5", false},  // the other side's move
        {START_FEN, "a1a1", false},
        {START_FEN, "", false},
        {START_FEN, "e2", false},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e7e5", true},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d2d4", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", "e1g1", false},  // right lost
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},   // through check
        {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},  // pinned knight
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", true},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", true},
    };
    for (const auto& c : cases) {
        const Position& p = GamePosition(c.fen);
        Move m = BookMoveToLegal(p, c.text);
        if (c.legal) {
            EXPECT_NE(m, 0u) << c.fen << " " << c.text;
            // Zero means refused. An accepted move must also equal what TextToMove makes of the
            // same text, so the right squares with a different encoding still fail.
            EXPECT_EQ(m, TextToMove(p, c.text)) << c.fen << " " << c.text;
        } else {
            EXPECT_EQ(m, 0u) << c.fen << " " << c.text;
        }
    }
}

}  // namespace
