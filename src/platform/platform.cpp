// Operating-system services every system shares: the line reader, the line
// writer and small tables. The system's own half is posix.cpp or windows.cpp.
#include "platform/platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

int StartDetachedThread(size_t stackBytes, ThreadBody body, void* arg) {
    pthread_t thread;
    const int error = CreateSizedThread(&thread, stackBytes, body, arg);
    if (!error) pthread_detach(thread);
    return error;
}
