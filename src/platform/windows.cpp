// Operating-system services on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>  // all of it: timeBeginPeriod is in the part a lean build leaves out

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/system.h"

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
// Windows' own lock and condition variable: a waiter sleeps until it is
// woken, where winpthreads' condition variable (std::condition_variable's)
// under Wine woke the joining thread about every millisecond of a search.
static SRWLOCK workerLock = SRWLOCK_INIT;
static CONDITION_VARIABLE workerChanged = CONDITION_VARIABLE_INIT;
static Worker workers[64];

struct WorkerGuard {
    WorkerGuard() { AcquireSRWLockExclusive(&workerLock); }
    ~WorkerGuard() { ReleaseSRWLockExclusive(&workerLock); }
};

static void WaitForWorker(const Worker& w, WorkerState state) {
    while (w.state != state) SleepConditionVariableSRW(&workerChanged, &workerLock, INFINITE, 0);
}

static void* WorkerLoop(void* p) {
    Worker& w = *static_cast<Worker*>(p);
    AcquireSRWLockExclusive(&workerLock);
    for (;;) {
        WaitForWorker(w, WORKER_GIVEN);
        void* (*body)(void*) = w.body;
        void* arg = w.arg;
        ReleaseSRWLockExclusive(&workerLock);
        void* result = body(arg);
        AcquireSRWLockExclusive(&workerLock);
        w.result = result;
        w.state = WORKER_DONE;
        WakeAllConditionVariable(&workerChanged);
    }
    return nullptr;
}

int StartThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg) {
    WorkerGuard guard;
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
        const int error = CreateSizedThread(&w->handle, stackBytes, WorkerLoop, w);
        if (error) return error;
        w->stackBytes = stackBytes;
    }
    w->body = body;
    w->arg = arg;
    w->state = WORKER_GIVEN;
    *thread = w->handle;
    WakeAllConditionVariable(&workerChanged);
    return 0;
}

int JoinThread(pthread_t thread, void** result) {
    {
        WorkerGuard guard;
        for (Worker& w : workers) {
            if ((w.state == WORKER_GIVEN || w.state == WORKER_DONE) && pthread_equal(w.handle, thread)) {
                WaitForWorker(w, WORKER_DONE);
                if (result) *result = w.result;
                w.state = WORKER_IDLE;
                return 0;
            }
        }
    }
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
long ReadStdin(char* buf, size_t n) {
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, DWORD(n), &got, nullptr))
        return 0;  // a closed pipe or console: the end of input
    return long(got);
}

static void WriteHandle(HANDLE h, const char* text, DWORD len) {
    while (len > 0) {
        DWORD put = 0;
        if (!WriteFile(h, text, len, &put, nullptr)) {
            const DWORD error = GetLastError();
            // Windows says "no data" or "broken", Wine "not connected".
            if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED)
                EndForClosedOutput();
            return;  // another failure: the line is lost, the game goes on
        }
        if (put == 0) return;
        text += put;
        len -= put;
    }
}

// Line ends go out as CR LF, as the C library's text mode writes them, so that
// these lines and the few printed through stdio end the same way.
void WriteStdout(const char* text, size_t len) {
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

// The large-page size when this process may lock memory in large pages (an
// account needs the "Lock pages in memory" right, which few have), else 0.
static SIZE_T LargePageBytes() {
    static const SIZE_T bytes = [] {
        const SIZE_T page = GetLargePageMinimum();
        HANDLE token;
        if (page == 0 ||
            !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
            return SIZE_T(0);
        TOKEN_PRIVILEGES want{};
        want.PrivilegeCount = 1;
        want.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // AdjustTokenPrivileges succeeds without the right, and says so only in GetLastError.
        const bool held = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &want.Privileges[0].Luid) &&
                          AdjustTokenPrivileges(token, FALSE, &want, 0, nullptr, nullptr) &&
                          GetLastError() == ERROR_SUCCESS;
        CloseHandle(token);
        return held ? page : SIZE_T(0);
    }();
    return bytes;
}

// Whether this is Wine on a Linux kernel, by Wine's own ntdll export.
static bool WineOnLinux() {
    using HostVersion = void (*)(const char**, const char**);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const FARPROC proc = ntdll ? GetProcAddress(ntdll, "wine_get_host_version") : nullptr;
    if (!proc) return false;
    const char* system = nullptr;
    const char* release = nullptr;
    reinterpret_cast<HostVersion>(reinterpret_cast<void*>(proc))(&system, &release);
    return system && strcmp(system, "Linux") == 0;
}

// Wine grants no large pages, but the Linux kernel under it gives a mapping
// transparent huge pages when asked, as the Linux build asks: madvise
// (MADV_HUGEPAGE) as a Linux system call, made only under Wine on Linux. A
// refusal leaves ordinary pages.
static void AskWineForHugePages(void* mem, uint64_t bytes) {
#if defined(__x86_64__)
    static const bool wine = WineOnLinux();
    if (!wine) return;
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(28L), "D"(mem), "S"(bytes), "d"(14L)  // madvise, MADV_HUGEPAGE
                 : "rcx", "r11", "memory");
    (void)result;
#else
    (void)mem;
    (void)bytes;
#endif
}

void* AllocateLargeTable(uint64_t bytes, TableMemory* block) {
    // 1. Large pages where the account may lock them; zeroed like any commit.
    if (const SIZE_T page = LargePageBytes()) {
        const SIZE_T size = (size_t(bytes) + page - 1) / page * page;
        if (void* base =
                VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) {
            *block = TableMemory{base, size};
            return base;
        }
    }
    // 2. Ordinary pages, from a TABLE_PAGE boundary (VirtualAlloc's are 64 KB aligned):
    // the spare part is committed but never touched, so it costs no memory.
    const size_t size = size_t(bytes) + TABLE_PAGE;
    void* base = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base) return nullptr;
    void* mem = reinterpret_cast<void*>((uintptr_t(base) + TABLE_PAGE - 1) & ~uintptr_t(TABLE_PAGE - 1));
    AskWineForHugePages(mem, bytes);
    *block = TableMemory{base, size};
    return mem;
}

void FreeMapping(const TableMemory& block) { VirtualFree(block.base, 0, MEM_RELEASE); }

bool CanReserve(size_t bytes) {
    // Committed, never touched: it counts against the commit limit and costs no memory.
    void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) return false;
    VirtualFree(p, 0, MEM_RELEASE);
    return true;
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

FILE* OpenRegularFileForWriting(const char* path) {
    // A reparse point (a symbolic link, a junction) is opened as itself, and refused.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool regular =
        GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
        info.nNumberOfLinks == 1;
    if (!regular || !SetEndOfFile(h)) {
        CloseHandle(h);
        errno = EINVAL;
        return nullptr;
    }
    const int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, "w");
    if (!f) _close(fd);
    return f;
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

// Windows keeps no settings outside the engine's folder.
const char* SystemSettingsDir() { return ""; }

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

// Through the console itself, never a shell: a command interpreter would be
// whatever program the COMSPEC variable names.
void ClearScreen() {
    static const char ESCAPE[] = "\x1b[2J\x1b[H";
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    // 1. Not a console (a pipe, a file, a terminal program's pipe): the
    // escape sequence, as on POSIX, for whoever shows the output.
    if (!GetConsoleMode(h, &mode) || !GetConsoleScreenBufferInfo(h, &info)) {
        OutRaw(ESCAPE, sizeof ESCAPE - 1);
        return;
    }
    // 2. A console that takes the sequence (Windows 10 and later), its mode
    // left as it was found.
    if (SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        OutRaw(ESCAPE, sizeof ESCAPE - 1);
        SetConsoleMode(h, mode);
        return;
    }
    // 3. An older console: every cell blanked in the current colours, the
    // cursor home.
    const DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
    const COORD home = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(h, ' ', cells, home, &done);
    FillConsoleOutputAttribute(h, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(h, home);
}
