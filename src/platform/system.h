// What each system's source (posix.cpp, windows.cpp or web.cpp) supplies to
// the part of the platform layer every system shares, and what that part
// lends back.
// Internal to src/platform: the rest of the engine includes platform.h only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Reads up to n bytes of standard input: the count, 0 at the end of input, -1
// when interrupted before anything arrived.
long ReadStdin(char* buf, size_t n);

// Writes all of text to standard output, as the system writes text.
void WriteStdout(const char* text, size_t len);

// Ends the program with status 0 once standard output has no reader: nobody
// can hear the engine any more. Files being written are flushed first.
[[noreturn]] void EndForClosedOutput();

// A small table: a malloc block, aligned inside by hand.
void* AllocateSmallTable(uint64_t bytes, TableMemory* block);

// A table of TABLE_PAGE bytes or more, at most SIZE_MAX - TABLE_PAGE, for
// AllocateTableMemory (which has checked the request and cleared block): a
// mapping from a TABLE_PAGE boundary where the system gives one, else a small
// table's block; null when refused.
void* AllocateLargeTable(uint64_t bytes, TableMemory* block);

// Gives back a mapping AllocateLargeTable made (block.bytes > 0).
void FreeMapping(const TableMemory& block);

// True when bytes (at least one) more could be had now: AddressSpaceFree's
// question, asked of the system.
bool CanReserve(size_t bytes);

// pthread_create with a stack of ThreadStackBytes(stackBytes).
int CreateSizedThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg);
