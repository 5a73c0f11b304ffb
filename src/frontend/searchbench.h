// The fixed-depth search benchmark of `corvanite bench`.
#pragma once

// Searches the benchmark positions on one thread; depth <= 0 takes the default.
int RunSearchBench(int depth);
