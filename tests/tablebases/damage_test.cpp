// Damaged, short and missing table files: the probe fails, says so once, and reads
// nothing outside the mapping.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "board/makemove.h"
#include "tablebases/tbinternal.h"
#include "tbtest.h"

// Every read-only file mapping of this test program is a copy that ends (or, every
// second time, starts) at an inaccessible page: a read outside a table file faults.
// Sanitizer runtimes own mmap themselves; their builds go without the guard.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define CORV_GUARD_PAGES 1
#endif
namespace guard {
struct Region {
    void* start;
    size_t length;
};
std::mutex lock;
std::map<const void*, Region> regions;
int count = 0;

// The C library's own calls, which the replacements below stand in front of.
void* RawMap(void* a, size_t n, int prot, int flags, int fd, off_t off) {
    using Fn = void* (*)(void*, size_t, int, int, int, off_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "mmap"));
    return real(a, n, prot, flags, fd, off);
}
int RawUnmap(void* a, size_t n) {
    using Fn = int (*)(void*, size_t);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "munmap"));
    return real(a, n);
}
}  // namespace guard

#ifdef CORV_GUARD_PAGES
extern "C" void* mmap(void* addr, size_t n, int prot, int flags, int fd, off_t off) {
    if (fd < 0 || prot != PROT_READ || off != 0 || n == 0)
        return guard::RawMap(addr, n, prot, flags, fd, off);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t pages = (n + page - 1) / page * page;
    char* region = static_cast<char*>(
        guard::RawMap(nullptr, pages + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (region == MAP_FAILED) return MAP_FAILED;
    std::lock_guard<std::mutex> hold(guard::lock);
    bool guardAfter = guard::count++ % 2 == 0;
    char* data = guardAfter ? region + (pages - n) : region + page;
    if (pread(fd, data, n, 0) != ssize_t(n)) {
        guard::RawUnmap(region, pages + page);
        return MAP_FAILED;
    }
    mprotect(guardAfter ? region : region + page, pages, PROT_READ);
    mprotect(guardAfter ? region + pages : region, page, PROT_NONE);
    guard::regions[data] = guard::Region{region, pages + page};
    return data;
}

extern "C" int munmap(void* addr, size_t n) {
    {
        std::lock_guard<std::mutex> hold(guard::lock);
        auto it = guard::regions.find(addr);
        if (it != guard::regions.end()) {
            guard::Region r = it->second;
            guard::regions.erase(it);
            return guard::RawUnmap(r.start, r.length);
        }
    }
    return guard::RawUnmap(addr, n);
}
#endif

namespace {

using namespace tbtest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const char* TABLES[] = {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK"};

// A folder with the five small tables, one file replaced (or left out when bytes is null).
struct Folder {
    TempDir dir;
    Folder(const std::string& file, const std::string* bytes) {
        for (const char* t : TABLES)
            for (const char* ext : {".rtbw", ".rtbz"}) {
                std::string name = std::string(t) + ext;
                if (name == file && !bytes) continue;
                if (name == file)
                    WriteFile(dir.File(name), *bytes);
                else
                    dir.Copy(DATA + "/syzygy/" + name, name);
            }
        InitQuiet(dir.path, dir.path);
    }
};

struct Probe {
    int value, success;
    std::string out;
};

// Runs one probe on fen with its output captured.
Probe RunProbe(int (*probe)(Position*, int*), const char* fen) {
    Game g(fen);
    EXPECT_TRUE(g.ok);
    Probe p;
    CaptureStdout();
    p.value = probe(g.pos(), &p.success);
    p.out = GetCapturedStdout();
    return p;
}

Probe ProbeWdl(const char* fen) { return RunProbe(probeWdl, fen); }
Probe ProbeDtz(const char* fen) { return RunProbe(probeDtz, fen); }

// KQvK with both sides to move: the second reads the table's compressed side.
const char* KQK_WHITE = "8/8/8/3k4/8/8/1Q6/K7 w - - 0 1";
const char* KQK_BLACK = "8/8/8/3k4/8/8/1Q6/K7 b - - 0 1";

std::string Patched(const std::string& bytes, size_t at, std::initializer_list<uint8_t> values) {
    std::string s = bytes;
    for (uint8_t v : values) s[at++] = char(v);
    return s;
}

// Offsets in KQvK.rtbw: piece codes 6..8, side 1's stream header from 12 (block size 13,
// index bits 14, real blocks 16..19, longest code 20, shortest code 21, symbol count 36).
TEST(TablebaseDamage, BrokenWdlFileIsRefusedOnce) {
    std::string good = ReadFile(DATA + "/syzygy/KQvK.rtbw");
    ASSERT_EQ(good.size(), 272u);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"magic only", good.substr(0, 4)},
        {"no piece header", good.substr(0, 6)},
        {"cut in a stream header", good.substr(0, 30)},
        {"cut before the data", good.substr(0, 100)},
        {"cut in the data", good.substr(0, 200)},
        {"wrong magic", Patched(good, 0, {0x72})},
        {"unknown piece code", Patched(good, 6, {0x77})},
        {"a man twice", Patched(good, 6, {0x55})},
        {"block size beyond 2^31", Patched(good, 13, {40})},
        {"zero index bits", Patched(good, 14, {0})},
        {"real blocks past the end", Patched(good, 16, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative block count", Patched(good, 16, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"code length 33", Patched(good, 20, {33})},
        {"code length 0", Patched(good, 21, {0})},
        {"shortest above longest", Patched(good, 21, {9})},
        {"4097 symbols", Patched(good, 36, {0x01, 0x10})},
        {"symbols past the end", Patched(good, 36, {0x00, 0x10})},
        {"symbol naming itself", Patched(good, 38, {0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        Folder f("KQvK.rtbw", &c.bytes);
        Probe first = ProbeWdl(KQK_BLACK);
        EXPECT_EQ(first.success, 0) << c.what;
        EXPECT_EQ(first.value, 0) << c.what;
        EXPECT_EQ(first.out, "Corrupted table.\n") << c.what;
        Probe second = ProbeWdl(KQK_WHITE);
        EXPECT_EQ(second.success, 0) << c.what;
        EXPECT_EQ(second.out, "") << c.what;
        EXPECT_EQ(tablebaseMappedFiles(), 0) << c.what;  // a refused file is let go
        // The other tables are not affected.
        Probe other = ProbeWdl("8/8/8/3k4/8/8/1R6/K7 w - - 0 1");
        EXPECT_EQ(other.success, 1) << c.what;
        EXPECT_EQ(other.value, 2) << c.what;
    }
}

// The first probe fails saying why; the next fails without a word.
void ExpectFailsOnce(Probe (*probe)(const char*), const char* fen, const std::string& message,
                     const std::string& what) {
    Probe first = probe(fen);
    EXPECT_EQ(first.success, 0) << what;
    EXPECT_EQ(first.out, message) << what;
    Probe second = probe(fen);
    EXPECT_EQ(second.success, 0) << what;
    EXPECT_EQ(second.out, "") << what;
}

// A failed root ranking leaves the move list and its end as they were and returns false.
void ExpectRootListUntouched(Game& g, const std::string& message) {
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateLegal(*g.pos(), list);
    for (MoveEntry* e = list; e < end; e++) e->info = 7;
    MoveEntry copy[MAX_MOVES];
    memcpy(copy, list, sizeof list);
    MoveEntry* newEnd = end;
    int16_t score = 123;
    CaptureStdout();
    EXPECT_FALSE(RootProbe(g.pos(), list, &score, &newEnd, g.st.positionStack));
    EXPECT_EQ(GetCapturedStdout(), message);
    EXPECT_EQ(newEnd, end);
    EXPECT_EQ(memcmp(copy, list, sizeof list), 0);
}

const char* KRK = "8/8/8/3k4/8/8/1R6/K7 w - - 0 1";

TEST(TablebaseDamage, BrokenDtzFileFailsOnlyTheDtzProbe) {
    std::string good = ReadFile(DATA + "/syzygy/KQvK.rtbz");
    for (size_t cut : {size_t(0), size_t(5), size_t(9), size_t(40), good.size() / 2}) {
        std::string bytes = good.substr(0, cut);
        Folder f("KQvK.rtbz", &bytes);
        ExpectFailsOnce(ProbeDtz, KQK_WHITE, "Corrupted table.\n", "cut at " + std::to_string(cut));
        Probe wdl = ProbeWdl(KQK_WHITE);
        EXPECT_EQ(wdl.success, 1) << cut;
        EXPECT_EQ(wdl.value, 2) << cut;
    }
}

// A table file missing from the start or gone after the folder was read: the probe that needs
// it is refused once with the file's name; without a DTZ file its WDL partner still answers.
TEST(TablebaseDamage, MissingFileIsReportedOnceAndTheEngineGoesOn) {
    struct Case {
        const char* file;
        bool vanished;  // removed after the folder was read
        Probe (*probe)(const char*);
    } cases[] = {
        {"KRvK.rtbz", false, ProbeDtz},
        {"KRvK.rtbz", true, ProbeDtz},
        {"KRvK.rtbw", true, ProbeWdl},
    };
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.file) + (c.vanished ? " gone after the folder was read" : " missing");
        Folder f(c.vanished ? "" : c.file, nullptr);
        if (c.vanished) {
            ASSERT_EQ(unlink(f.dir.File(c.file).c_str()), 0) << what;
        }
        ExpectFailsOnce(c.probe, KRK, "Could not open " + f.dir.File(c.file) + " for reading.\n", what);
        if (c.probe == ProbeDtz) {
            Probe wdl = ProbeWdl(KRK);
            EXPECT_EQ(wdl.success, 1) << what;
            EXPECT_EQ(wdl.value, 2) << what;
            // The root ranking gives up and leaves the list as it was.
            Game g(KRK);
            ExpectRootListUntouched(g, "");
        }
    }
}

// The root answers without its DTZ table (taking the knight wins); the quiet moves that
// keep the win need it.
TEST(TablebaseDamage, RootRankingThatFailsOnALaterMoveLeavesTheListAlone) {
    if (!Exists(SHARED_TABLES)) GTEST_SKIP() << "no reference data: Syzygy tables";
    TempDir dir;
    for (const char* name : {"KRvKN.rtbw", "KRvK.rtbw", "KRvK.rtbz"})
        dir.Copy(SHARED_TABLES + "/" + name, name);
    InitQuiet(dir.path, dir.path);
    Game g("2k5/8/2K5/8/8/8/8/R6n w - - 0 1");
    ASSERT_TRUE(g.ok);
    CaptureStdout();
    int success;
    EXPECT_EQ(probeDtz(g.pos(), &success), 1);
    EXPECT_NE(success, 0);
    GetCapturedStdout();
    ExpectRootListUntouched(g, "Could not open " + dir.path + "/KRvKN.rtbz for reading.\n");
}

// Positions of KPvK for both sides to move and all pawn files.
std::vector<std::string> PawnPositions() {
    std::vector<std::string> fens;
    for (int file = 0; file < 8; file++)
        for (int rank = 2; rank <= 7; rank++)
            for (const char* stm : {"w", "b"}) {
                char fen[100];
                std::string board;
                for (int r = 8; r >= 1; r--) {
                    std::string line;
                    for (int f = 0; f < 8; f++) {
                        char c = '1';
                        if (r == rank && f == file) c = 'P';
                        if (r == 1 && f == (file + 4) % 8) c = 'K';
                        if (r == 8 && f == (file + 2) % 8) c = 'k';
                        line += c;
                    }
                    board += line + (r > 1 ? "/" : "");
                }
                snprintf(fen, sizeof fen, "%s %s - - 0 1", board.c_str(), stm);
                fens.push_back(fen);
            }
    return fens;
}

// Random bytes changed anywhere: every probe either fails or gives a value of the format.
TEST(TablebaseDamage, RandomDamageNeverReadsOutsideTheFile) {
    std::mt19937 rng(12345);
    std::vector<std::string> fens = PawnPositions();
    for (const char* file : {"KPvK.rtbw", "KPvK.rtbz"}) {
        std::string good = ReadFile(DATA + "/syzygy/" + file);
        for (int round = 0; round < 60; round++) {
            std::string bytes = good;
            int flips = 1 + int(rng() % 8);
            for (int i = 0; i < flips; i++) bytes[rng() % bytes.size()] = char(rng());
            if (round % 10 == 9) bytes.resize(rng() % bytes.size());
            Folder f(file, &bytes);
            for (const std::string& fen : fens) {
                Game g(fen.c_str());
                if (!g.ok) continue;
                int success;
                CaptureStdout();
                int w = probeWdl(g.pos(), &success);
                if (success) {
                    EXPECT_TRUE(w >= -2 && w <= 2) << fen;
                }
                int d = probeDtz(g.pos(), &success);
                if (success) {
                    EXPECT_TRUE(d >= -1100 && d <= 1100) << fen;
                }
                GetCapturedStdout();
            }
        }
    }
}

// The guard of this program is in place: a byte past the end of a mapped file faults.
TEST(TablebaseDamageDeathTest, GuardPageFollowsAMappedFile) {
#ifndef CORV_GUARD_PAGES
    GTEST_SKIP() << "no guard pages under a sanitizer";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int i = 0; i < 2; i++) {
        MappedFile f = MapFile((DATA + "/syzygy/KQvK.rtbw").c_str());
        ASSERT_NE(f.data, nullptr);
        if (guard::count % 2 == 1) {  // this copy ends at the guard
            const volatile uint8_t* p = f.data + f.size;
            EXPECT_DEATH((void)*p, "");
        } else {
            const volatile uint8_t* p = f.data - 1;
            EXPECT_DEATH((void)*p, "");
        }
        UnmapFile(f);
    }
}

// Positions of the expected-value files whose material is name (either colour order).
std::vector<std::string> CasePositions(const std::string& name) {
    std::vector<std::string> fens;
    static PositionStack st;
    for (int i = 1; i <= 9; i++) {
        char file[32];
        snprintf(file, sizeof file, "/TestCase_%02d.txt", i);
        std::ifstream in(SHARED_CASES + file);
        std::string line;
        while (std::getline(in, line)) {
            std::string fen = line.substr(0, line.find(','));
            st.current = NewGame(st);
            if (!ParseFen(st, fen.c_str(), nullptr)) continue;
            char a[TB_NAME_SIZE], b[TB_NAME_SIZE];
            materialName(*st.current, 0, a);
            materialName(*st.current, 1, b);
            if (name == a || name == b) fens.push_back(fen);
        }
    }
    return fens;
}

// The same with the larger tables: pawnless with three unique men, pawns of both colours,
// five men, value maps. Most of the damage goes to the headers and the tables after them;
// the partner file of each damaged one is sound.
TEST(TablebaseDamage, RandomDamageToTheSharedTables) {
    if (!Exists(SHARED_TABLES)) GTEST_SKIP() << "no reference data: Syzygy tables";
    std::mt19937 rng(777);
    for (const char* name : {"KBNvK", "KQvKR", "KPvKP", "KPPvKP", "KRPvKR"}) {
        std::vector<std::string> fens = CasePositions(name);
        ASSERT_FALSE(fens.empty()) << name;
        for (const char* ext : {".rtbw", ".rtbz"}) {
            std::string file = std::string(name) + ext;
            std::string partner = std::string(name) + (ext[4] == 'w' ? ".rtbz" : ".rtbw");
            std::string good = ReadFile(SHARED_TABLES + "/" + file);
            for (int round = 0; round < 12; round++) {
                std::string bytes = good;
                int flips = 1 + int(rng() % 6);
                for (int i = 0; i < flips; i++) {
                    size_t span = rng() % 3 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 2048);
                    bytes[rng() % span] = char(rng());
                }
                if (round % 4 == 3) bytes.resize(rng() % bytes.size());
                TempDir dir;
                WriteFile(dir.File(file), bytes);
                ASSERT_EQ(symlink((SHARED_TABLES + "/" + partner).c_str(), dir.File(partner).c_str()), 0);
                InitQuiet(dir.path, dir.path);
                static PositionStack st;
                for (const std::string& fen : fens) {
                    st.current = NewGame(st);
                    ASSERT_TRUE(ParseFen(st, fen.c_str(), nullptr));
                    int wdlSuccess, dtzSuccess;
                    CaptureStdout();
                    int w = probeWdl(st.current, &wdlSuccess);
                    int d = probeDtz(st.current, &dtzSuccess);
                    GetCapturedStdout();
                    if (wdlSuccess) {
                        EXPECT_TRUE(w >= -2 && w <= 2) << file << " " << fen << ": " << w;
                    }
                    // Damage that the format checks cannot see gives any value, but in range.
                    if (dtzSuccess) {
                        EXPECT_TRUE(d >= -65535 && d <= 65535) << file << " " << fen << ": " << d;
                    }
                }
            }
        }
    }
}

}  // namespace
