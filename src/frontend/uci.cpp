#include "frontend/uci.h"

// Placeholder until the protocol loop lands: ends the program like "quit".
int UciLoop() { return 1; }
