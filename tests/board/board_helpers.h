// Small helpers shared by the board tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "board/movegen.h"

// A game stack with the position of fen on its first record (fails the test on a rejected text).
struct Game {
    PositionStack st;
    explicit Game(const char* fen = START_FEN, const char* moves = nullptr) {
        st.current = NewGame(st);
        bool ok = ParseFen(st, fen, moves) == 1;
        EXPECT_TRUE(ok) << fen;
    }
    Position& Now() { return *st.current; }
    // Plays a legal move given as text; fails the test when it is not legal.
    void Play(const char* text) {
        Move m = TextToMove(*st.current, text);
        ASSERT_EQ(MakeUserMove(st, m), 1) << text;
    }
};

inline std::string Text(const Position& p, Move m) {
    char buf[6];
    MoveToText(buf, m, p.blackToMove);
    return buf;
}

// The coordinate texts of a list, in list order.
inline std::vector<std::string> Texts(const Position& p, const MoveEntry* first, const MoveEntry* last) {
    std::vector<std::string> out;
    for (const MoveEntry* e = first; e < last; e++) out.push_back(Text(p, e->move));
    return out;
}

inline std::vector<std::string> LegalTexts(const Position& p) {
    MoveEntry list[MAX_MOVES];
    return Texts(p, list, GenerateLegal(p, list));
}

inline bool SamePlanes(const Position& a, const Position& b) {
    return a.stm == b.stm && a.typeBit0 == b.typeBit0 && a.typeBit1 == b.typeBit1 && a.typeBit2 == b.typeBit2;
}

// Every field that describes the position (not the history counters).
inline bool SamePosition(const Position& a, const Position& b) {
    return SamePlanes(a, b) && a.castle == b.castle && a.epFile == b.epFile &&
           a.blackToMove == b.blackToMove && a.key == b.key;
}
