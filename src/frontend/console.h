// The interactive console; returns 1 when the program is to end.
#pragma once

int ConsoleLoop();
