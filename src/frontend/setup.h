// The tables a command loop sets up when it is entered.
#pragma once

// Makes the threads of the timer and the pondering monitor, then allocates
// the search's tables (search/memory.h) and registers the tablebases, all as
// the settings say.
void SetUpTables();
