// Operating-system services in a browser or under node, built with emscripten.
// The engine's main runs on a thread of its own; the thread that loaded the
// module (a page's worker, or node's main thread) only moves lines: it fills
// the input queue and prints what the engine hands it. Files live in
// emscripten's file system (in memory in a browser).
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"

// Threads are the runtime's web workers, kept in a pool and handed back to it
// when a thread ends, so a thread started per iteration costs no new worker.
int StartThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg) {
    return CreateSizedThread(thread, stackBytes, body, arg);
}

int JoinThread(pthread_t thread, void** result) { return pthread_join(thread, result); }

// The input queue: bytes from the loading thread (the one producer) to the
// line reader (the one consumer, under the reader's lock). Positions count
// bytes ever written and read; the producer never waits, the consumer sleeps
// on the signal word, which every new input and the end of input change.
static constexpr uint32_t QUEUE_BYTES = 1 << 16;
static char queue[QUEUE_BYTES];
static std::atomic<uint32_t> queueWritten{0}, queueRead{0};
static std::atomic<uint32_t> queueClosed{0}, queueSignal{0};

// Wakes the reader after a change it must see.
static void Signal() {
    queueSignal.fetch_add(1);
    emscripten_futex_wake(&queueSignal, INT_MAX);
}
static char staging[QUEUE_BYTES];  // where the producer puts bytes before CorvaniteInput

extern "C" {

// Where the loading thread writes the bytes it then passes to CorvaniteInput.
EMSCRIPTEN_KEEPALIVE char* CorvaniteInputBuffer() { return staging; }

// Queues len bytes of the staging buffer; returns how many fitted (the caller
// keeps the rest and tries again later).
EMSCRIPTEN_KEEPALIVE int CorvaniteInput(int len) {
    if (len <= 0) return 0;
    const uint32_t written = queueWritten.load(std::memory_order_relaxed);
    const uint32_t room = QUEUE_BYTES - (written - queueRead.load(std::memory_order_acquire));
    const uint32_t n = uint32_t(len) < room ? uint32_t(len) : room;
    for (uint32_t i = 0; i < n; i++) queue[(written + i) % QUEUE_BYTES] = staging[i];
    queueWritten.store(written + n, std::memory_order_release);
    Signal();
    return int(n);
}

// The end of input: the reader reports it once the queue is empty.
EMSCRIPTEN_KEEPALIVE void CorvaniteInputEnd() {
    queueClosed.store(1);
    Signal();
}
}

long ReadStdin(char* buf, size_t n) {
    for (;;) {
        const uint32_t signal = queueSignal.load();
        const uint32_t read = queueRead.load(std::memory_order_relaxed);
        const uint32_t written = queueWritten.load(std::memory_order_acquire);
        if (written != read) {
            uint32_t count = written - read;
            if (count > n) count = uint32_t(n);
            for (uint32_t i = 0; i < count; i++) buf[i] = queue[(read + i) % QUEUE_BYTES];
            queueRead.store(read + count, std::memory_order_release);
            return long(count);
        }
        if (queueClosed.load()) return 0;
        // A wake between the checks and the wait has changed the signal word:
        // the wait then returns at once.
        emscripten_futex_wait(&queueSignal, signal, INFINITY);
    }
}

// Output goes to the loading thread without waiting for it: a copy of the text
// is handed over and freed there, in the order it was written (the caller
// holds the output lock). The loader gives it to Module.corvaniteOutput, else
// prints it.
void WriteStdout(const char* text, size_t len) {
    char* copy = static_cast<char*>(malloc(len));
    if (!copy) return;
    memcpy(copy, text, len);
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            var text = UTF8ToString($0, $1);
            _free($0);
            if (Module["corvaniteOutput"])
                Module["corvaniteOutput"](text);
            else if (typeof process == "object" && process.stdout)
                process.stdout.write(text);
            else
                out(text);
        },
        copy, int(len));
}

// Memory is one fixed block: a table comes from malloc like everything else,
// and no mapping is ever made.
void* AllocateLargeTable(uint64_t bytes, TableMemory* block) { return AllocateSmallTable(bytes, block); }

void FreeMapping(const TableMemory&) {}

// The block cannot grow: what malloc can give now is what is free.
bool CanReserve(size_t bytes) {
    void* p = malloc(bytes);
    free(p);
    return p != nullptr;
}

// A "mapping" is a copy of the file in memory; nothing is shared to map.
MappedFile MapFile(const char* path, MapStatus* status) {
    MappedFile f{nullptr, 0};
    MapStatus result = MAP_NO_FILE;
    FILE* file = OpenRegularFile(path);
    const int64_t size = file ? FileLength(file) : -1;
    if (size == 0) {
        result = MAP_EMPTY;
    } else if (size > 0 && uint64_t(size) < SIZE_MAX) {
        uint8_t* data = static_cast<uint8_t*>(malloc(size_t(size)));
        if (data && fread(data, 1, size_t(size), file) == size_t(size)) {
            f.data = data;
            f.size = uint64_t(size);
            result = MAP_OK;
        } else {
            free(data);
            result = MAP_NO_VIEW;
        }
    }
    if (file) fclose(file);
    if (status) *status = result;
    return f;
}

void UnmapFile(MappedFile& f) {
    free(const_cast<uint8_t*>(f.data));
    f.data = nullptr;
    f.size = 0;
}

// There is no executable's folder: the settings come from the working folder.
std::string ExecutableDir() { return ""; }

const char* SystemSettingsDir() { return ""; }
