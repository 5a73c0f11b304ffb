/*
 * Holds the engine's settings as globals and fills them from an INI file in one pass. LoadSettings
 * reads each value through the minIni readers, and most numbers then pass InRange. The two table
 * sizes in megabytes go on through HashEntries, which turns them into entry counts.
 */
#include "config/config.h"

#include <cstdio>
#include <cstdlib>

#include "config/minIni.h"

uint8_t MaxDepth = 63;
uint8_t Thread = 1;
int32_t PostThinking = 1;
int32_t HashSize = 256;
uint64_t HashSizeEntries = 0;
int32_t HashPawnSize = 4;
uint64_t HashPawnEntries = 0;
char BookFile[100] = "";
int32_t Book = 1;
int32_t RandBook = 1;
int32_t Syzygy = 1;
char dtzPath[256] = "";
char wdlPath[256] = "";
int32_t SyzygyMen = 5;
TimeControl timeControl = {};

// A value in [lo, hi], or the fallback.
static int32_t InRange(int32_t v, int32_t lo, int32_t hi, int32_t fallback) {
    // An outside value is replaced, not clamped: a Thread of 30 becomes 1, not 24.
    return (v >= lo && v <= hi) ? v : fallback;
}

static void Require(bool ok, const char* what) {
    if (!ok) {
        printf("Assertion failed: %s\n", what);
        fflush(stdout);
        exit(1);
    }
}

uint64_t HashEntries(int64_t megabytes) {
    // The result is a byte budget, rounded down to a power of two below: 24 MB gives 16 MiB, hence
    // 1048576 entries at 16 bytes each.
    uint64_t hashsize = megabytes >= 4 ? uint64_t(megabytes) << 20 : uint64_t(1) << 24;
    uint64_t size = 1;
    while (size * 2 <= hashsize) size *= 2;
    Require(size > 0 && size <= hashsize, "size>0 && size<=hashsize");
    size /= 16;
    Require(size != 0 && (size & (size - 1)) == 0, "size!=0&&(size&(size-1))==0");
    return size;
}

void LoadSettings(const char* iniFile) {
    // A missing key yields 64, which is out of range and so ends as 63. The range check comes
    // before the cast, so nothing is cut off by the narrowing to uint8_t.
    MaxDepth = uint8_t(InRange(iniGetLong("ENGINE", "MaxDepth", 64, iniFile), 2, 63, 63));
    Thread = uint8_t(InRange(iniGetLong("ENGINE", "Thread", 2, iniFile), 1, 24, 1));
    printf("Thread allocated for lazySMP: %i\n", Thread);
    fflush(stdout);
    PostThinking = iniGetBool("ENGINE", "PostThinking", 1, iniFile);
    // A missing key gives 8192, but an out-of-range or non-numeric value gives 256.
    HashSize = InRange(iniGetLong("ENGINE", "HashSize", 8192, iniFile), 1, 8192, 256);
    HashSizeEntries = HashEntries(HashSize);
    HashPawnSize = InRange(iniGetLong("ENGINE", "HashPawnSize", 24, iniFile), 1, 24, 4);
    HashPawnEntries = HashEntries(HashPawnSize);
    // A path longer than 99 characters is cut to fit the buffer.
    iniGetString("BOOK", "BookFile", "Orrindal_12.9c.bin", BookFile, sizeof BookFile, iniFile);
    Book = iniGetBool("BOOK", "Book", 1, iniFile);
    RandBook = iniGetBool("BOOK", "RandBook", 1, iniFile);
    Syzygy = iniGetBool("TABLEBASE", "Syzygy", 1, iniFile);
    iniGetString("TABLEBASE", "dtzPath", "", dtzPath, sizeof dtzPath, iniFile);
    iniGetString("TABLEBASE", "wdlPath", "", wdlPath, sizeof wdlPath, iniFile);
    SyzygyMen = InRange(iniGetLong("TABLEBASE", "SyzygyMen", 5, iniFile), 3, 7, 5);
    // These three are not read from the file; the clock fields not named here keep their values.
    timeControl.ownTime = NO_TIME_LIMIT;
    timeControl.moveTime = NO_TIME_LIMIT;
    timeControl.allocatedTime = NO_TIME_LIMIT;
    timeControl.suddenDeath = InRange(iniGetLong("TIME", "SuddenDeath", 20, iniFile), 10, 40, 20);
    timeControl.moreTime = InRange(iniGetLong("TIME", "MoreTime", 5, iniFile), 5, 15, 5);
    timeControl.lessTime = InRange(iniGetLong("TIME", "LessTime", 5, iniFile), 5, 15, 5);
    timeControl.fastGame = InRange(iniGetLong("TIME", "FastGame", 5, iniFile), 5, 15, 5);
    timeControl.fastOpening = InRange(iniGetLong("TIME", "FastOpening", 15, iniFile), 5, 15, 15);
}
