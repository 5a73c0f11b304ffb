// Game-end messages.
#pragma once
#include <cstdint>

#include "board/position.h"

// Prints the draw, stalemate and mate lines that apply to p.
void GameEnd(const Position& p);
