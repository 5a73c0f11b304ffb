// The console's perft benchmark ("perft"): move-generator counts of fixed
// positions, timed. The search's benchmark, `corvanite bench`, is searchbench.h.
#pragma once

// Counts the six positions with Perft and prints each count beside the
// expected one, then the total and the rate.
void RunPerftBenchmark();
