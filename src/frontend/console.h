// The interactive console; returns 1 when the program is to end.
#pragma once

int ConsoleLoop();

// Sets up the transposition table, the pawn tables and the tablebases, as
// each command loop does when it is entered.
void SetUpTables();
