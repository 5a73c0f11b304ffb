// Syzygy WDL and DTZ tablebases: registry, probes and the root ranking.
#pragma once
#include <cstdint>

#include "board/move.h"
#include "board/position.h"

// Registers every table whose WDL file is in the directories; prints the count.
// A directory longer than 127 characters is refused with a line saying so.
// Called before any search; a later call releases the tables of the earlier one.
void initTablebases(const char* dtzDir, const char* wdlDir);

// Number of registered tables (0 before initTablebases).
int tablebaseCount();

// Most material keys held by one bucket of the registry's hash (at most 5).
int tablebaseBucketMax();

// Table files mapped at the moment (WDL tables in use and cached DTZ tables).
int tablebaseMappedFiles();

// Writes the names of the 510 materials of three to six men, in registration
// order, into names (up to max of them); returns 510.
int tablebaseNames(char names[][16], int max);

// WDL value -2..2 of pos for the side to move; *success 0 when there is no
// answer. pos must lie in a stack with free records after it. Safe from every
// search thread; once a table is in use it takes no lock and allocates nothing.
int probeWdl(Position* pos, int* success);

// DTZ value of pos; *success 0 when there is no answer. Main thread only.
int probeDtz(Position* pos, int* success);

// Ranks the root moves by the tables (info field) and keeps the best group;
// false (list unchanged) when a probe failed. first is the first record of
// root's stack: the repetition test looks back to it (only the root when null).
bool RootProbe(Position* root, MoveEntry* begin, int16_t* tbScore, MoveEntry** end,
               const Position* first = nullptr);

// Sorts list[first..last] by info as signed 16-bit numbers, highest first.
void sortByRanking(MoveEntry* list, int first, int last);
