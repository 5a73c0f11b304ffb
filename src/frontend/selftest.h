// The exchange-evaluation self-test of the console.
#pragma once
#include "search/search.h"

// Prints, for each fixed case, the expected exchange score, See of the case's
// move and See of the best legal capture.
void TestSee(SearchThread& ctx);
