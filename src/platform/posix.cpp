// Operating-system services on POSIX systems (Linux and the like).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/system.h"

#ifdef __GLIBC__
#include <malloc.h>

// glibc gives every thread that allocates an arena of its own, reserving 64 MB
// of address space for it (128 MB while it is aligned): under an address-space
// limit the timer's first free could take the room a later thread's stack
// needs. The engine allocates nothing while it searches, so one arena serves.
[[maybe_unused]] static const int oneArena = mallopt(M_ARENA_MAX, 1);
#endif

// A write past the file size limit then fails with EFBIG, which the writer
// reports, instead of the signal ending the engine in the middle of a game.
[[maybe_unused]] static const bool fileLimitIsAnError = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// A GUI that closes the engine's output would otherwise end it by the signal;
// the writer sees EPIPE instead and ends the program with status 0.
[[maybe_unused]] static const bool closedOutputIsAnError = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Stacks of joinable threads, kept mapped once made and handed to the next
// thread after a join: glibc gives the pages of its own stacks back when a
// thread ends, and the search, which starts its helpers for every iteration,
// spent a measurable part of its time faulting them in again. Each has a
// guard below it.
struct PooledStack {
    uint8_t* stack;  // above the guard; null when not made yet
    size_t bytes;
    pthread_t owner;
    bool busy;
};
static pthread_mutex_t stackLock = PTHREAD_MUTEX_INITIALIZER;
static PooledStack stackPool[64];

// A free pooled stack of at least bytes, mapped when none is; null when the
// pool is full or the mapping fails. Called under stackLock.
static PooledStack* TakeStack(size_t bytes, size_t guard) {
    PooledStack* unmade = nullptr;
    for (PooledStack& s : stackPool) {
        if (s.stack && !s.busy && s.bytes >= bytes) {
            s.busy = true;
            return &s;
        }
        if (!s.stack && !unmade) unmade = &s;
    }
    if (!unmade) return nullptr;
    void* m =
        mmap(nullptr, guard + bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    if (mprotect(m, guard, PROT_NONE) != 0) {
        munmap(m, guard + bytes);
        return nullptr;
    }
    *unmade = PooledStack{static_cast<uint8_t*>(m) + guard, bytes, pthread_t(), true};
    return unmade;
}

int StartThread(pthread_t* thread, size_t stackBytes, ThreadBody body, void* arg) {
    const size_t bytes = ThreadStackBytes(stackBytes);
    pthread_mutex_lock(&stackLock);
    PooledStack* s = TakeStack(bytes, size_t(ThreadAddressSpace(stackBytes)) - bytes);
    pthread_mutex_unlock(&stackLock);
    // Without a pooled stack the thread gets one of glibc's.
    if (!s) return CreateSizedThread(thread, stackBytes, body, arg);
    pthread_attr_t attr;
    int error = pthread_attr_init(&attr);
    if (!error) {
        error = pthread_attr_setstack(&attr, s->stack, s->bytes);
        if (!error) error = pthread_create(thread, &attr, body, arg);
        pthread_attr_destroy(&attr);
    }
    pthread_mutex_lock(&stackLock);
    if (error)
        s->busy = false;
    else
        s->owner = *thread;
    pthread_mutex_unlock(&stackLock);
    return error;
}

int JoinThread(pthread_t thread, void** result) {
    const int error = pthread_join(thread, result);
    if (error) return error;
    // The thread is gone: its stack, if pooled, serves the next one.
    pthread_mutex_lock(&stackLock);
    for (PooledStack& s : stackPool)
        if (s.busy && pthread_equal(s.owner, thread)) {
            s.busy = false;
            break;
        }
    pthread_mutex_unlock(&stackLock);
    return 0;
}

long ReadStdin(char* buf, size_t n) {
    ssize_t got = read(0, buf, n);
    if (got < 0) return errno == EINTR ? -1 : 0;
    return long(got);
}

void WriteStdout(const char* text, size_t len) {
    while (len > 0) {
        ssize_t n = write(1, text, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) EndForClosedOutput();
            return;  // another failure: the line is lost, the game goes on
        }
        text += n;
        len -= size_t(n);
    }
}

void* AllocateLargeTable(uint64_t bytes, TableMemory* block) {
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

void FreeMapping(const TableMemory& block) { munmap(block.base, block.bytes); }

bool CanReserve(size_t bytes) {
    // An inaccessible reservation counts against the limit and costs no memory.
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, bytes);
    return true;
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

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

const char* SystemSettingsDir() { return "/etc/corvanite/"; }
