#include "platform/platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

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

// Fills the buffer from the bytes given to ResetLineInput, else from fd 0.
static ssize_t ReadInput() {
    if (!inputText) return read(0, inputBuffer, sizeof inputBuffer);
    size_t n = inputTextLeft < sizeof inputBuffer ? inputTextLeft : sizeof inputBuffer;
    memcpy(inputBuffer, inputText, n);
    inputText += n;
    inputTextLeft -= n;
    return ssize_t(n);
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
        ssize_t n = ReadInput();
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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

static void WriteAll(const char* text, size_t len) {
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

void OutRaw(const char* text, size_t len) {
    std::lock_guard<std::mutex> guard(outputLock);
    WriteAll(text, len);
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

MappedFile MapFile(const char* path) {
    MappedFile f{nullptr, 0};
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return f;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) {
            f.data = static_cast<const uint8_t*>(p);
            f.size = uint64_t(st.st_size);
        }
    }
    close(fd);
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

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void ClearScreen() { OutRaw("\x1b[2J\x1b[H", 7); }
