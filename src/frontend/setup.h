// The tables a command loop sets up when it is entered.
#pragma once

// Allocates the transposition table, the pawn tables of the main context and
// of each helper, and registers the tablebases, all as the settings say.
void SetUpTables();
