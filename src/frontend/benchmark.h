// The perft benchmark of the console.
#pragma once

// Counts the six benchmark positions with Perft and prints the comparison.
void RunBenchmark();
