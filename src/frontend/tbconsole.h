// Console tablebase commands: the "probe" listing and the "syzygy" self-test.
#pragma once
#include "board/position.h"

// Prints the board, the legal moves, the root ranking and the DTZ and WDL
// values of the game position.
void ConsoleProbe(PositionStack& game);

// Probes every line of TestCase_01.txt .. TestCase_09.txt and appends the lines
// that fail to ErrorWDL.txt, ErrorDTZ.txt and BadFEN.txt. The folder is
// $CORV_TESTSYZYGY_DIR, else "TestSyzygy" in the working directory. Ends the
// process with status 1 when a file cannot be opened.
void TestSyzygy(PositionStack& ctx);
