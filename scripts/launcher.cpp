// The corvanite that a package or an install of several x86-64 builds starts:
// it asks the processor what it runs and replaces itself by the fastest build
// beside it (corvanite-x86-64-v3, -v2 or corvanite-x86-64), with the same
// arguments, so that a GUI talks to the engine itself. One cpuid and one exec:
// no measurable start-up cost, and a disk moved to another machine still
// starts the right build. Run a build by its own path to choose it by hand.
// Built for the x86-64 baseline, so that it runs where any build does.
#include <cpuid.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The processor's family as cpuid reports it (extended family included).
static unsigned CpuFamily() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    const unsigned base = (a >> 8) & 0xf;
    return base == 0xf ? base + ((a >> 20) & 0xff) : base;
}

// Whether the cpuid vendor is AMD's or Hygon's (whose Zen cores share AMD's families).
static bool AmdCore() {
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return false;
    char vendor[13];
    memcpy(vendor, &b, 4);
    memcpy(vendor + 4, &d, 4);
    memcpy(vendor + 8, &c, 4);
    vendor[12] = '\0';
    return strcmp(vendor, "AuthenticAMD") == 0 || strcmp(vendor, "HygonGenuine") == 0;
}

// The suffix of the fastest build this processor runs. The v3 build reads its
// attack tables with PEXT, which AMD runs in slow microcode before Zen 3
// (family 25), where the v2 build's multiply is faster.
static const char* FastestLevel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v3") && (!AmdCore() || CpuFamily() >= 25)) return "-v3";
    if (__builtin_cpu_supports("x86-64-v2")) return "-v2";
    return "";
}

int main(int argc, char** argv) {
    (void)argc;
    // This program's own path, with the build's name in place of its own.
    char path[4096 + 32] = "";
    const ssize_t n = readlink("/proc/self/exe", path, 4096);
    char* slash = n > 0 ? static_cast<char*>(memrchr(path, '/', size_t(n))) : nullptr;
    if (!slash) {
        fprintf(stderr, "corvanite: cannot find the folder of its builds\n");
        return 127;
    }
    snprintf(slash + 1, sizeof path - size_t(slash + 1 - path), "corvanite-x86-64%s", FastestLevel());
    execv(path, argv);
    fprintf(stderr, "corvanite: cannot start %s: %s\n", path, strerror(errno));
    return 127;
}
