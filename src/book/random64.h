// The Polyglot key numbers; they serve only the book (the position keys differ).
#pragma once
#include <cstdint>

constexpr int RANDOM64_SIZE = 781;
constexpr int RANDOM64_CASTLE = 768;      // K, Q, k, q
constexpr int RANDOM64_EN_PASSANT = 772;  // files a..h
constexpr int RANDOM64_TURN = 780;        // White to move

extern const uint64_t Random64[RANDOM64_SIZE];
