// Shared set-up of the evaluation tests: a position stack, a pawn table and
// the colour-mirrored twin of a FEN.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "eval/eval.h"
#include "eval/pawntable.h"

class EvalTest : public testing::Test {
   protected:
    static void SetUpTestSuite() { AllocatePawnTable(table, 1 << 12, 1, false, 0); }
    static void TearDownTestSuite() { FreePawnTable(table); }
    void SetUp() override { ClearPawnTable(table); }

    // Reads fen into the game record and returns it.
    static Position& Set(const std::string& fen) {
        stack.current = stack.positionStack;
        EXPECT_EQ(ParseFen(stack, fen.c_str(), nullptr), 1) << fen;
        return *stack.current;
    }
    static int Eval(const std::string& fen) { return Evaluate(Set(fen), table); }
    // The breakdown of fen: side 0 is the side to move.
    static const int16_t* Slots(const std::string& fen, int side) {
        EvaluateWithBreakdown(Set(fen), table);
        return evalBreakdown.slot[side];
    }

    static inline EvalCache table{};
    static inline PositionStack stack{};
};

// The same position with the colours exchanged and the board turned upside
// down: it must evaluate the same for the side to move.
inline std::string MirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castle, ep, rest;
    in >> board >> side >> castle >> ep;
    std::getline(in, rest);
    std::string ranks[8], out;
    int r = 0;
    for (char c : board) {
        if (c == '/')
            r++;
        else
            ranks[r] += char(isupper(c) ? tolower(c) : toupper(c));
    }
    for (int i = 7; i >= 0; i--) out += ranks[i] + (i ? "/" : "");
    out += side == "w" ? " b " : " w ";
    std::string rights;
    for (char c : std::string("kqKQ"))
        if (castle.find(c) != std::string::npos) rights += char(isupper(c) ? tolower(c) : toupper(c));
    out += rights.empty() ? "-" : rights;
    out += " ";
    out += ep == "-" ? "-" : std::string{ep[0], ep[1] == '3' ? '6' : '3'};
    return out + rest;
}
