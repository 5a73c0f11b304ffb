// Syzygy WDL and DTZ tablebases: registry, probes and the root ranking.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// Registers every table whose WDL file is in the directories; prints the count.
void initTablebases(const char* dtzDir, const char* wdlDir);

// Number of registered tables (0 before initTablebases).
int tablebaseCount();

// WDL value -2..2 of pos for the side to move; *success 0 when there is no
// answer. pos must lie in a stack with free records after it.
int probeWdl(Position* pos, int* success);

// DTZ value of pos; *success 0 when there is no answer.
int probeDtz(Position* pos, int* success);

// Ranks the root moves by the tables (info field) and keeps the best group;
// false (list unchanged) when a probe failed.
bool RootProbe(Position* root, MoveEntry* begin, int16_t* tbScore, MoveEntry** end);
