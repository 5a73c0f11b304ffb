// Operating-system services: threads, clocks, sleeping, line input and output,
// file mapping and the terminal. The one interface of the platform layer:
// platform.cpp holds what every system shares (and what the POSIX ones share),
// posix.cpp, windows.cpp or web.cpp the rest, one of them built.
#pragma once
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <intrin.h>
#endif

// Wall clock in milliseconds, wrapping in 32 bits; differences of two readings
// taken in unsigned arithmetic are always right.
uint32_t NowMs();

// Process CPU-independent monotonic milliseconds, for benchmarks.
uint64_t MonotonicMs();

void SleepMs(int ms);

// Every thread of the engine starts here, with a stack of the size its body
// needs: the system's default (8 MB on Linux) is far more than most of them
// use, and a process under an address-space limit may not have it to spare.
// Sanitizer builds, whose frames are several times larger, get a multiple.
typedef void* (*ThreadBody)(void*);

// Starts body(arg) on a thread to be joined with JoinThread; 0 or an error
// number. Creating a thread costs about a millisecond on Windows (more under
// wine), so there a joined thread parks and runs the body of the next
// StartThread; to the caller it is a thread of its own all the same. On POSIX
// systems a joined thread's stack stays mapped, pages and all, for the next.
int StartThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg);
int JoinThread(pthread_t thread, void** result);

// Runs body(arg) on a thread that nobody joins; 0 or an error number. The
// threads are kept once made, waiting between bodies: an idle one runs it,
// else a new one is made, else (under a limit on threads) the body runs on
// the first kept thread to finish the body it has. The caller waits only
// when bodies that wait so fill the queue.
int StartDetachedThread(size_t stackBytes, ThreadBody body, void* arg);
constexpr int MAX_DETACHED_THREADS = 8;  // the most threads kept for them

// Makes sure count threads with stacks of at least stackBytes are there for
// StartDetachedThread, making them now; returns how many are. Called before
// the search starts threads of its own, so that under a limit on threads the
// timer and the pondering monitor always find theirs.
int ReserveDetachedThreads(int count, size_t stackBytes);

// The stack a thread asking for stackBytes gets: the sanitizers' multiple,
// rounded up to whole 64 KB.
size_t ThreadStackBytes(size_t stackBytes);

// The address space such a thread takes: its stack and the guard below it.
uint64_t ThreadAddressSpace(size_t stackBytes);

// The hottest calls between the engine's own functions take the System V
// convention on 64-bit Windows too: Windows' own passes four arguments in
// registers, not six, and keeps rsi, rdi and xmm6 to xmm15 across a call (so
// an unmarked caller of a marked function saves them all: mark its callers).
#if defined(_WIN64) && defined(__clang__)
#define HOT_CALL __attribute__((sysv_abi))
#else
#define HOT_CALL
#endif

// A small number of the calling thread, 0 until SetThreadSlot sets it: the index
// of its per-thread counters, read on the hottest paths. MinGW's thread_local
// is emulated (a lock and several calls per read), so on Windows the number
// lives in a TLS slot of the thread's own block, read as TlsGetValue reads it.
void SetThreadSlot(int slot);
#ifdef _WIN32
extern unsigned threadSlotIndex;  // the TLS index; 64 and above are not in the thread block
int ThreadSlotSlow();
inline int ThreadSlot() {
    return threadSlotIndex < 64 ? int(__readgsqword(0x1480 + 8 * threadSlotIndex)) : ThreadSlotSlow();
}
#else
extern constinit thread_local int threadSlot;
inline int ThreadSlot() { return threadSlot; }
#endif

// The longest line read: far above any real command (a "position" line with
// the moves of the longest game the engine keeps is some 5 KB).
constexpr size_t MAX_LINE_BYTES = size_t(1) << 20;
// A line buffer that has grown past this gives its memory back.
constexpr size_t LINE_KEEP_BYTES = size_t(64) << 10;

// Reads one whole line of standard input, without its line end ("\n" or
// "\r\n"). A line longer than MAX_LINE_BYTES (or one whose memory cannot be
// had) is skipped with a message and the next one read, so no command sees
// it. Returns false at the end of input. Safe to call from different threads
// one after the other.
bool ReadLine(std::string& line);

// Restarts the line reader on len bytes of text in place of standard input,
// or on standard input again when text is null; the caller keeps the bytes
// alive while lines are read. For tests and fuzzing of the command loops.
void ResetLineInput(const char* text, size_t len);

// Formats one piece of output and writes it to standard output with one call
// under a lock, so lines printed by different threads never splice.
void Out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes len bytes as they are, under the same lock.
void OutRaw(const char* text, size_t len);

// Zeroed memory for a large table, 64-byte aligned: fresh pages from the
// system, zero without being written, so a table costs nothing until it is
// used; tables of TABLE_PAGE and more start on its boundary and ask for
// transparent huge pages where the system has them (a probe then rarely misses
// the TLB as well as the cache). Null when refused. block records what
// FreeTableMemory releases: a mapping (bytes > 0) or a malloc block.
struct TableMemory {
    void* base = nullptr;
    size_t bytes = 0;
};
void* AllocateTableMemory(uint64_t bytes, TableMemory* block);
void FreeTableMemory(TableMemory& block);

// Zeroes bytes of a table. Windows' C library, and wine's, clears in 16-byte
// stores; the string instruction clears a large table at the memory's speed.
#ifdef _WIN32
inline void ClearTableMemory(void* table, size_t bytes) {
    __stosb(static_cast<unsigned char*>(table), 0, bytes);
}
#else
inline void ClearTableMemory(void* table, size_t bytes) { memset(table, 0, bytes); }
#endif

// The page a large table is aligned to, and a table of this size or more is
// a mapping of its own: the huge page of x86-64 (and of most ARM64 systems).
constexpr uint64_t TABLE_PAGE = 2ULL << 20;

// The most address space AllocateTableMemory takes for a table of bytes: a
// mapping has up to a page more for its alignment, a small table's block 64
// bytes more.
inline uint64_t TableFootprint(uint64_t bytes) { return bytes + (bytes >= TABLE_PAGE ? TABLE_PAGE : 64); }

// Largest request a table allocation (the hash table, a pawn table) may make,
// in bytes; tests lower it to reach the tables' fallbacks without exhausting
// the machine.
extern uint64_t tableAllocLimit;

// True when bytes more of memory could be had now. A process under a limit
// (an address-space limit on POSIX, a commit limit on Windows) asks before it
// gives its tables what the threads it starts later will need.
bool AddressSpaceFree(uint64_t bytes);

// AllocateTableMemory held to tableAllocLimit: null for 0 bytes or more than
// the limit, and null when the table would not leave spareBytes free for what
// the engine allocates after it (so that a fallback tries a smaller one).
inline void* AllocateTable(uint64_t bytes, TableMemory* block, uint64_t spareBytes = 0) {
    *block = TableMemory{};
    if (bytes == 0 || bytes > tableAllocLimit) return nullptr;
    void* mem = AllocateTableMemory(bytes, block);
    if (mem && !AddressSpaceFree(spareBytes)) {
        FreeTableMemory(*block);
        return nullptr;
    }
    return mem;
}

// A read-only mapping of a whole file; data is null when the file cannot be
// opened or mapped, and the status says which step failed.
struct MappedFile {
    const uint8_t* data;
    uint64_t size;
};
enum MapStatus {
    MAP_OK,
    MAP_NO_FILE,     // missing, unreadable or not a regular file
    MAP_EMPTY,       // a file of 0 bytes, which has nothing to map
    MAP_NO_MAPPING,  // the mapping object could not be made (Windows only)
    MAP_NO_VIEW,     // the view could not be mapped
};
MappedFile MapFile(const char* path, MapStatus* status = nullptr);
void UnmapFile(MappedFile& f);

// True when path names a regular file: FIFOs, devices and folders are refused
// before anyone opens them, so a read can never block on them.
bool IsRegularFile(const char* path);

// Opens a regular file for binary reading; null with errno set otherwise
// (EISDIR for a folder, EINVAL for a FIFO or a device, which are never opened
// in a way that could block).
FILE* OpenRegularFile(const char* path);

// Opens a file for writing from its start, in text mode as fopen's "w" does,
// but only a new file or a regular file with no other name: a link at the name
// (symbolic or hard) is not followed, and a FIFO, a device or a folder is never
// opened for writing (nor can it block the open). Null with errno set otherwise.
FILE* OpenRegularFileForWriting(const char* path);

// The length in bytes of an open file; -1 when it cannot be found.
int64_t FileLength(FILE* f);

// Moves f to the byte offset from its start, beyond 2 GB too; false on failure.
bool FileSeek(FILE* f, int64_t offset);

// The folder of the running executable as the operating system reports it,
// ending in a path separator; empty when it cannot be found.
std::string ExecutableDir();

// The system-wide settings folder, ending in a path separator: /etc/corvanite/
// on POSIX (where a package installs its corvanite.ini); empty elsewhere.
const char* SystemSettingsDir();

// Clears the terminal: its escape sequence on POSIX; on Windows the console's
// own calls, or the same sequence where the console or the pipe takes it.
// Starts no program.
void ClearScreen();
