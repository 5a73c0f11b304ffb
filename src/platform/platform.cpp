// Operating-system services. The part in the middle is shared; the Windows
// and POSIX halves below it supply the clocks, the raw reads and writes of the
// standard streams, file access and the terminal.
#include "platform/platform.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>  // all of it: timeBeginPeriod is in the part a lean build leaves out
#else
#include <fcntl.h>
#include <sys/mman.h>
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

// Reads up to n bytes of standard input: the count, 0 at the end of input, -1
// when interrupted before anything arrived.
static long ReadStdin(char* buf, size_t n);

// Writes all of text to standard output, as the system writes text.
static void WriteStdout(const char* text, size_t len);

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

bool ReadLine(std::string& line) {
    std::lock_guard<std::mutex> guard(inputLock);
    line.clear();
    for (;;) {
        for (size_t i = inputStart; i < inputEnd; i++) {
            if (inputBuffer[i] == '\n') {
                line.append(inputBuffer + inputStart, i - inputStart);
                inputStart = i + 1;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
        line.append(inputBuffer + inputStart, inputEnd - inputStart);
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
    if (line.empty()) return false;
    if (line.back() == '\r') line.pop_back();
    return true;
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

// Tables of this size and more are mappings of their own.
static constexpr uint64_t TABLE_PAGE = 2ULL << 20;

// A small table: a malloc block, aligned inside by hand.
static void* AllocateSmallTable(uint64_t bytes, TableMemory* block) {
    void* raw = calloc(1, size_t(bytes) + 64);
    if (!raw) return nullptr;
    *block = TableMemory{raw, 0};
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + 63) & ~uintptr_t(63));
}

#ifdef _WIN32

uint32_t NowMs() {
    FILETIME ft;  // 100 ns steps since 1601
    GetSystemTimePreciseAsFileTime(&ft);
    return uint32_t(((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000u);
}

uint64_t MonotonicMs() {
    static const uint64_t f = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return uint64_t(frequency.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const uint64_t t = uint64_t(c.QuadPart);
    return t / f * 1000u + t % f * 1000u / f;
}

void SleepMs(int ms) {
    // The default timer tick of 15.6 ms would turn every 1 ms poll into 16.
    static const bool fineTicks = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fineTicks;
    Sleep(DWORD(ms < 0 ? 0 : ms));
}

// Parked helper threads. A worker is free (never started), idle (parked,
// waiting for a body), given a body to run, or done with it until joined.
enum WorkerState { WORKER_FREE, WORKER_IDLE, WORKER_GIVEN, WORKER_DONE };
struct Worker {
    pthread_t handle;
    size_t stackBytes;
    void* (*body)(void*);
    void* arg;
    void* result;
    WorkerState state;
};
static std::mutex workerLock;
static std::condition_variable workerChanged;
static Worker workers[64];

static void* WorkerLoop(void* p) {
    Worker& w = *static_cast<Worker*>(p);
    std::unique_lock<std::mutex> lock(workerLock);
    for (;;) {
        workerChanged.wait(lock, [&w] { return w.state == WORKER_GIVEN; });
        void* (*body)(void*) = w.body;
        void* arg = w.arg;
        lock.unlock();
        void* result = body(arg);
        lock.lock();
        w.result = result;
        w.state = WORKER_DONE;
        workerChanged.notify_all();
    }
    return nullptr;
}

int StartHelperThread(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg) {
    size_t stackBytes = 0;
    if (attr) pthread_attr_getstacksize(attr, &stackBytes);
    std::lock_guard<std::mutex> guard(workerLock);
    Worker* w = nullptr;
    for (Worker& x : workers)
        if (x.state == WORKER_IDLE && x.stackBytes >= stackBytes) {
            w = &x;
            break;
        }
    if (!w) {
        for (Worker& x : workers)
            if (x.state == WORKER_FREE) {
                w = &x;
                break;
            }
        if (!w) return EAGAIN;
        // The new thread waits for the lock held here before it looks at its state.
        const int error = pthread_create(&w->handle, attr, WorkerLoop, w);
        if (error) return error;
        w->stackBytes = stackBytes;
    }
    w->body = body;
    w->arg = arg;
    w->state = WORKER_GIVEN;
    *thread = w->handle;
    workerChanged.notify_all();
    return 0;
}

int JoinHelperThread(pthread_t thread, void** result) {
    std::unique_lock<std::mutex> lock(workerLock);
    for (Worker& w : workers) {
        if ((w.state == WORKER_GIVEN || w.state == WORKER_DONE) && pthread_equal(w.handle, thread)) {
            workerChanged.wait(lock, [&w] { return w.state == WORKER_DONE; });
            if (result) *result = w.result;
            w.state = WORKER_IDLE;
            return 0;
        }
    }
    lock.unlock();
    return pthread_join(thread, result);  // a thread not started here
}

// Until the index is allocated, and if it lies beyond the thread block's 64
// slots, the emulated thread_local serves.
unsigned threadSlotIndex = 64;
static thread_local int slowThreadSlot = 0;
static const bool threadSlotReady = [] {
    const DWORD index = TlsAlloc();
    if (index < 64) threadSlotIndex = unsigned(index);
    return index < 64;
}();

int ThreadSlotSlow() { return slowThreadSlot; }

void SetThreadSlot(int slot) {
    slowThreadSlot = slot;
    if (threadSlotReady) TlsSetValue(DWORD(threadSlotIndex), reinterpret_cast<void*>(intptr_t(slot)));
}

// ReadFile, not the C library: its text mode would end the input at a Ctrl-Z byte.
static long ReadStdin(char* buf, size_t n) {
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, DWORD(n), &got, nullptr))
        return 0;  // a closed pipe or console: the end of input
    return long(got);
}

static void WriteHandle(HANDLE h, const char* text, DWORD len) {
    while (len > 0) {
        DWORD put = 0;
        if (!WriteFile(h, text, len, &put, nullptr) || put == 0) return;  // nobody is reading
        text += put;
        len -= put;
    }
}

// Line ends go out as CR LF, as the C library's text mode writes them, so that
// these lines and the few printed through stdio end the same way.
static void WriteStdout(const char* text, size_t len) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    char buf[8192];
    DWORD n = 0;
    for (size_t i = 0; i < len; i++) {
        if (text[i] == '\n') buf[n++] = '\r';
        buf[n++] = text[i];
        if (n >= sizeof buf - 1) {
            WriteHandle(h, buf, n);
            n = 0;
        }
    }
    WriteHandle(h, buf, n);
}

void* AllocateTableMemory(uint64_t bytes, TableMemory* block) {
    *block = TableMemory{};
    if (bytes == 0 || bytes > SIZE_MAX - TABLE_PAGE) return nullptr;
    if (bytes < TABLE_PAGE) return AllocateSmallTable(bytes, block);
    // Large pages would need a privilege that users do not have; VirtualAlloc's
    // pages are 64 KB aligned.
    void* base = VirtualAlloc(nullptr, size_t(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base) return nullptr;
    *block = TableMemory{base, size_t(bytes)};
    return base;
}

void FreeTableMemory(TableMemory& block) {
    if (block.bytes)
        VirtualFree(block.base, 0, MEM_RELEASE);
    else
        free(block.base);
    block = TableMemory{};
}

MappedFile MapFile(const char* path, MapStatus* status) {
    MappedFile f{nullptr, 0};
    MapStatus result = MAP_NO_FILE;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        const DWORD low = GetFileSize(file, &high);
        const uint64_t size = (uint64_t(high) << 32) | low;
        if (GetFileType(file) != FILE_TYPE_DISK || (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)) {
            result = MAP_NO_FILE;
        } else if (size == 0) {
            result = MAP_EMPTY;  // a mapping of nothing cannot be made
        } else if (HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, high, low, nullptr)) {
            void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            CloseHandle(mapping);  // the view holds the mapping until it is unmapped
            if (view) {
                f.data = static_cast<const uint8_t*>(view);
                f.size = size;
                result = MAP_OK;
            } else {
                result = MAP_NO_VIEW;
            }
        } else {
            result = MAP_NO_MAPPING;
        }
        CloseHandle(file);
    }
    if (status) *status = result;
    return f;
}

void UnmapFile(MappedFile& f) {
    if (f.data) UnmapViewOfFile(f.data);
    f.data = nullptr;
    f.size = 0;
}

bool IsRegularFile(const char* path) {
    struct _stat64 st;
    return path && _stat64(path, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

FILE* OpenRegularFile(const char* path) {
    struct _stat64 st;
    if (_stat64(path, &st) != 0) return nullptr;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        errno = (st.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
        return nullptr;
    }
    return fopen(path, "rb");
}

int64_t FileLength(FILE* f) { return _filelengthi64(_fileno(f)); }

bool FileSeek(FILE* f, int64_t offset) { return _fseeki64(f, offset, SEEK_SET) == 0; }

std::string ExecutableDir() {
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    if (n == 0 || n >= sizeof buf) return "";  // failed or cut short
    std::string path(buf, n);
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Without a console (output into a pipe or a file) cls fails, and that is fine.
void ClearScreen() { system("cls"); }

#else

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

int StartHelperThread(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg) {
    return pthread_create(thread, attr, body, arg);
}

int JoinHelperThread(pthread_t thread, void** result) { return pthread_join(thread, result); }

constinit thread_local int threadSlot = 0;

void SetThreadSlot(int slot) { threadSlot = slot; }

static long ReadStdin(char* buf, size_t n) {
    ssize_t got = read(0, buf, n);
    if (got < 0) return errno == EINTR ? -1 : 0;
    return long(got);
}

static void WriteStdout(const char* text, size_t len) {
    while (len > 0) {
        ssize_t n = write(1, text, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a closed pipe: nothing more can be said
        }
        text += n;
        len -= size_t(n);
    }
}

void* AllocateTableMemory(uint64_t bytes, TableMemory* block) {
    *block = TableMemory{};
    if (bytes == 0 || bytes > SIZE_MAX - TABLE_PAGE) return nullptr;
    if (bytes < TABLE_PAGE) return AllocateSmallTable(bytes, block);
    const size_t length = size_t(bytes + TABLE_PAGE);
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return AllocateSmallTable(bytes, block);
    void* mem = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(base) + TABLE_PAGE - 1) &
                                        ~uintptr_t(TABLE_PAGE - 1));
#ifdef MADV_HUGEPAGE
    madvise(mem, size_t(bytes), MADV_HUGEPAGE);  // a refusal leaves ordinary pages
#endif
    *block = TableMemory{base, length};
    return mem;
}

void FreeTableMemory(TableMemory& block) {
    if (block.bytes)
        munmap(block.base, block.bytes);
    else
        free(block.base);
    block = TableMemory{};
}

MappedFile MapFile(const char* path, MapStatus* status) {
    MappedFile f{nullptr, 0};
    MapStatus result = MAP_NO_FILE;
    // Non-blocking, so that a FIFO in the folder cannot stall the open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (st.st_size == 0) {
            result = MAP_EMPTY;
        } else {
            void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                f.data = static_cast<const uint8_t*>(p);
                f.size = uint64_t(st.st_size);
                result = MAP_OK;
            } else {
                result = MAP_NO_VIEW;
            }
        }
    }
    if (fd >= 0) close(fd);
    if (status) *status = result;
    return f;
}

void UnmapFile(MappedFile& f) {
    if (f.data) munmap(const_cast<uint8_t*>(f.data), size_t(f.size));
    f.data = nullptr;
    f.size = 0;
}

bool IsRegularFile(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

FILE* OpenRegularFile(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) {
        close(fd);
        errno = err;
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

int64_t FileLength(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? int64_t(st.st_size) : -1;
}

bool FileSeek(FILE* f, int64_t offset) { return fseeko(f, off_t(offset), SEEK_SET) == 0; }

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void ClearScreen() { OutRaw("\x1b[2J\x1b[H", 7); }

#endif
