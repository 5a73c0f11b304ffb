// Scores: signed 16-bit centipawns for the side to move, and the values kept
// apart from them. The board owns them because the tablebases, the evaluation,
// the search and the front end all read them.
#pragma once
#include <cstdint>

// The score of being mated at the root; a mate found n plies away scores MATE - n.
constexpr int MATE = 20000;
// Mates within this many plies of the root are mate scores: beyond ±MATE_BOUND.
constexpr int MATE_PLIES = 64;
constexpr int16_t MATE_BOUND = MATE - MATE_PLIES - 1;

// A won tablebase position (a lost one is its negative), and a win the
// fifty-move rule spoils (a cursed win; a blessed loss is its negative).
constexpr int TB_WIN = 15000;
constexpr int TB_CURSED_WIN = 2;

// Beyond every score: the window of a search without bounds.
constexpr int INFINITE_SCORE = 30000;

// Table probe codes, never scores: an entry that cannot be used, no entry.
constexpr int16_t TT_UNUSABLE = 30001;
constexpr int16_t TT_MISS = 30002;
