// The memory of the search, sized in one place: the transposition table, each
// context's evaluation caches (pawn records and score records) and the
// helpers' stacks. Every table leaves free what the engine allocates after
// it, so that a process under a memory limit gets smaller tables instead of
// threads that cannot start. The timer's and the pondering monitor's threads
// are made before any table (ReserveDetachedThreads) and need no room here.
#pragma once

// The transposition table and the caches of the main context and of helpers
// 1..helpers, as the settings say; the helpers' tables are announced.
void AllocateSearchMemory(int helpers);

// The transposition table again, at megabytes (the console's "memory", the
// bench), beside the caches there are.
void ResizeTT(int megabytes);

// Frees the caches of helpers 1..oldHelpers and gives helpers 1..newHelpers
// new ones, announced (the console's "thread").
void ReplaceHelperCaches(int oldHelpers, int newHelpers);

// Gives each of helpers 1..helpers that has no cache one, unannounced: a
// search needs them all, whoever set the tables up.
void EnsureHelperCaches(int helpers);
