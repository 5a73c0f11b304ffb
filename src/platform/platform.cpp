// Operating-system services every system shares: the line reader, the line
// writer, the table rules and the kept threads; last, what the POSIX systems
// (posix.cpp's and emscripten's, web.cpp) share. The system's own half is
// posix.cpp, windows.cpp or web.cpp.
#include "platform/platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "platform/system.h"

// One reader for every loop; its buffer survives between calls so that bytes
// read past a line end belong to the next line.
static std::mutex inputLock;
static char inputBuffer[65536];
static size_t inputStart = 0, inputEnd = 0;
static bool inputClosed = false;
static const char* inputText = nullptr;  // bytes to read in place of standard input
static size_t inputTextLeft = 0;

void ResetLineInput(const char* text, size_t len) {
    std::lock_guard<std::mutex> guard(inputLock);
    inputStart = inputEnd = 0;
    inputClosed = false;
    inputText = text;
    inputTextLeft = text ? len : 0;
}

// Fills the buffer from the bytes given to ResetLineInput, else from standard input.
static long ReadInput() {
    if (!inputText) return ReadStdin(inputBuffer, sizeof inputBuffer);
    size_t n = inputTextLeft < sizeof inputBuffer ? inputTextLeft : sizeof inputBuffer;
    memcpy(inputBuffer, inputText, n);
    inputText += n;
    inputTextLeft -= n;
    return long(n);
}

// Keeps what a line holds, up to the bound and a carriage return; false when
// it is over that or its memory cannot be had, and then the line is given up.
static bool KeepLineBytes(std::string& line, const char* text, size_t n) {
    if (n > MAX_LINE_BYTES + 1 - line.size()) return false;
    try {
        line.append(text, n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A refused line: said so, and its memory given back.
static void RefuseLine(std::string& line) {
    std::string().swap(line);
    Out("#DEBUG: line longer than %i bytes ignored\n", int(MAX_LINE_BYTES));
}

bool ReadLine(std::string& line) {
    std::lock_guard<std::mutex> guard(inputLock);
    // The caller's buffer keeps no more than an ordinary line needs.
    if (line.capacity() > LINE_KEEP_BYTES)
        std::string().swap(line);
    else
        line.clear();
    bool refused = false;  // the line has passed the bound: the rest of it is skipped
    for (;;) {
        for (size_t i = inputStart; i < inputEnd; i++) {
            if (inputBuffer[i] != '\n') continue;
            if (!refused) refused = !KeepLineBytes(line, inputBuffer + inputStart, i - inputStart);
            inputStart = i + 1;
            if (!refused && !line.empty() && line.back() == '\r') line.pop_back();
            if (refused || line.size() > MAX_LINE_BYTES) {
                RefuseLine(line);
                refused = false;
                i = inputStart - 1;
                continue;
            }
            return true;
        }
        if (!refused) refused = !KeepLineBytes(line, inputBuffer + inputStart, inputEnd - inputStart);
        inputStart = inputEnd = 0;
        if (inputClosed) break;
        long n = ReadInput();
        if (n < 0) continue;
        if (n == 0) {
            inputClosed = true;
            break;
        }
        inputEnd = size_t(n);
    }
    // A last line without a line end still counts; after it, the end of input.
    if (!refused && !line.empty() && line.back() == '\r') line.pop_back();
    if (refused || line.size() > MAX_LINE_BYTES) RefuseLine(line);
    return !line.empty();
}

[[noreturn]] void EndForClosedOutput() {
    fflush(nullptr);
    // Not exit: the other threads are still running, and the static objects
    // they use must not be destroyed under them.
    _Exit(0);
}

static std::mutex outputLock;

void OutRaw(const char* text, size_t len) {
    std::lock_guard<std::mutex> guard(outputLock);
    WriteStdout(text, len);
}

void Out(const char* fmt, ...) {
    char small[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (size_t(n) < sizeof small) {
        OutRaw(small, size_t(n));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    va_start(ap, fmt);
    vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    OutRaw(big.data(), size_t(n));
}

uint64_t tableAllocLimit = UINT64_MAX;

void* AllocateSmallTable(uint64_t bytes, TableMemory* block) {
    void* raw = calloc(1, size_t(bytes) + 64);
    if (!raw) return nullptr;
    *block = TableMemory{raw, 0};
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + 63) & ~uintptr_t(63));
}

void* AllocateTableMemory(uint64_t bytes, TableMemory* block) {
    *block = TableMemory{};
    if (bytes == 0 || bytes > SIZE_MAX - TABLE_PAGE) return nullptr;
    if (bytes < TABLE_PAGE) return AllocateSmallTable(bytes, block);
    return AllocateLargeTable(bytes, block);
}

void FreeTableMemory(TableMemory& block) {
    if (block.bytes)
        FreeMapping(block);
    else
        free(block.base);
    block = TableMemory{};
}

bool AddressSpaceFree(uint64_t bytes) {
    if (bytes == 0) return true;
    if (bytes > SIZE_MAX) return false;
    return CanReserve(size_t(bytes));
}

size_t ThreadStackBytes(size_t stackBytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    stackBytes *= 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    stackBytes *= 4;
#endif
#endif
    constexpr size_t GRAIN = size_t(64) << 10;
    return stackBytes <= GRAIN ? GRAIN : (stackBytes + GRAIN - 1) / GRAIN * GRAIN;
}

uint64_t ThreadAddressSpace(size_t stackBytes) {
    constexpr uint64_t GUARD = 64 << 10;
    return ThreadStackBytes(stackBytes) + GUARD;
}

int CreateSizedThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg) {
    pthread_attr_t attr;
    int error = pthread_attr_init(&attr);
    if (error) return error;
    error = pthread_attr_setstacksize(&attr, ThreadStackBytes(stackBytes));
    if (!error) error = pthread_create(thread, &attr, body, arg);
    pthread_attr_destroy(&attr);
    return error;
}

// Threads that run the bodies of StartDetachedThread (the timer, the
// pondering monitor), made by ReserveDetachedThreads or on demand and kept:
// between bodies each waits for the next. A per-user thread limit (or a
// container's pids limit) then never leaves those bodies without a thread,
// since the search's helpers, started later, take only what is left.
struct DetachedBody {
    ThreadBody body;
    void* arg;
    size_t stackBytes;
};
// Never destroyed: the kept threads wait on them until the process ends, and
// a condition variable destroyed under its waiters blocks the exit.
static std::mutex& detachedLock = *new std::mutex;
static std::condition_variable& detachedQueued = *new std::condition_variable;
static DetachedBody detachedQueue[2 * MAX_DETACHED_THREADS];  // waiting for a thread, the oldest first
static int detachedWaiting = 0;
static int detachedMade = 0, detachedIdle = 0;
static size_t detachedLargestStack = 0;

// The oldest waiting body that a stack of stackBytes can run; -1 when none.
static int NextDetachedBody(size_t stackBytes) {
    for (int i = 0; i < detachedWaiting; i++)
        if (detachedQueue[i].stackBytes <= stackBytes) return i;
    return -1;
}

static void* DetachedLoop(void* stack) {
    const size_t stackBytes = size_t(reinterpret_cast<uintptr_t>(stack));
    std::unique_lock<std::mutex> lock(detachedLock);
    for (;;) {
        int i = -1;
        detachedIdle++;
        detachedQueued.wait(lock, [&] { return (i = NextDetachedBody(stackBytes)) >= 0; });
        detachedIdle--;
        const DetachedBody run = detachedQueue[i];
        for (int j = i + 1; j < detachedWaiting; j++) detachedQueue[j - 1] = detachedQueue[j];
        detachedWaiting--;
        detachedQueued.notify_all();  // room in the queue
        lock.unlock();
        SetThreadSlot(0);
        run.body(run.arg);
        lock.lock();
    }
    return nullptr;
}

// One more kept thread with a stack of stackBytes; 0 or an error number.
// Called under detachedLock, which the new thread waits for.
static int MakeDetachedThread(size_t stackBytes) {
    if (detachedMade == MAX_DETACHED_THREADS) return EAGAIN;
    pthread_t thread;
    const int error =
        CreateSizedThread(&thread, stackBytes, DetachedLoop, reinterpret_cast<void*>(uintptr_t(stackBytes)));
    if (error) return error;
    pthread_detach(thread);
    detachedMade++;
    if (stackBytes > detachedLargestStack) detachedLargestStack = stackBytes;
    return 0;
}

int ReserveDetachedThreads(int count, size_t stackBytes) {
    std::lock_guard<std::mutex> guard(detachedLock);
    while (detachedMade < count && MakeDetachedThread(stackBytes) == 0) {
    }
    return detachedMade;
}

int StartDetachedThread(size_t stackBytes, ThreadBody body, void* arg) {
    std::unique_lock<std::mutex> lock(detachedLock);
    // A queue full of bodies (timers of quick searches, each winding down
    // within a poll) empties as fast as they end.
    constexpr int capacity = int(sizeof detachedQueue / sizeof detachedQueue[0]);
    if (detachedMade > 0) detachedQueued.wait(lock, [] { return detachedWaiting < capacity; });
    if (detachedWaiting == capacity) return EAGAIN;
    // Every idle thread has a body waiting for it already: one more thread,
    // and when none can be made, the first kept one to finish its body runs
    // this one (a timer winds down within a poll, a monitor at its command).
    if (detachedIdle <= detachedWaiting || stackBytes > detachedLargestStack) {
        const int error = MakeDetachedThread(stackBytes);
        if (error && stackBytes > detachedLargestStack) return error;
    }
    detachedQueue[detachedWaiting++] = DetachedBody{body, arg, stackBytes};
    detachedQueued.notify_all();
    return 0;
}

#ifndef _WIN32
uint32_t NowMs() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return uint32_t(uint64_t(tv.tv_sec) * 1000u + uint64_t(tv.tv_usec) / 1000u);
}

uint64_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void SleepMs(int ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

constinit thread_local int threadSlot = 0;

void SetThreadSlot(int slot) { threadSlot = slot; }

bool IsRegularFile(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Opens path with flags (non-blocking, so that a FIFO cannot stall the open)
// and hands it to stdio in mode when it is a regular file; for writing only
// one with no other name (a hard link has a name elsewhere too), emptied.
static FILE* OpenRegular(const char* path, int flags, const char* mode) {
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (writing && st.st_nlink > 1)
        err = EMLINK;
    else if (writing && (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0))
        err = errno;
    FILE* f = err ? nullptr : fdopen(fd, mode);
    if (!f) {
        if (!err) err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

FILE* OpenRegularFile(const char* path) { return OpenRegular(path, O_RDONLY, "rb"); }

FILE* OpenRegularFileForWriting(const char* path) {
    return OpenRegular(path, O_WRONLY | O_CREAT | O_NOFOLLOW, "w");
}

int64_t FileLength(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool FileSeek(FILE* f, int64_t offset) { return fseeko(f, off_t(offset), SEEK_SET) == 0; }

void ClearScreen() { OutRaw("\x1b[2J\x1b[H", 7); }
#endif
