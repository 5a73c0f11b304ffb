// The registry: which materials have tables, found through a hash of material keys.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "platform/platform.h"
#include "tablebases/tablebases.h"
#include "tablebases/tbinternal.h"

char wdlDirectory[TB_DIR_SIZE];
char dtzDirectory[TB_DIR_SIZE];
bool wdlDirectoryUsable = false;
bool dtzDirectoryUsable = false;
WdlPieceTable wdlPieceTables[TBMAX_PIECE];
int wdlPieceCount = 0;
WdlPawnTable wdlPawnTables[TBMAX_PAWN];
int wdlPawnCount = 0;
TbHashSlot tbHash[TB_BUCKETS][HSHMAX];
std::mutex tbMutex;
DtzCacheSlot dtzCache[DTZ_ENTRIES];

static std::atomic<int> mappedFiles{0};

bool mapTableFile(const char* path, MappedFile& out) {
    MapStatus status;
    out = MapFile(path, &status);
    switch (status) {
        case MAP_OK:
            mappedFiles.fetch_add(1, std::memory_order_relaxed);
            return true;
        case MAP_NO_FILE:
            Out("Could not open %s for reading.\n", path);
            break;
        case MAP_EMPTY:
            Out("Corrupted table.\n");
            break;
        case MAP_NO_MAPPING:
            Out("CreateFileMapping() failed.\n");
            break;
        case MAP_NO_VIEW:
            Out("MapViewOfFile() failed.\n");
            break;
    }
    return false;
}

void unmapTableFile(MappedFile& f) {
    if (!f.data) return;
    UnmapFile(f);
    mappedFiles.fetch_sub(1, std::memory_order_relaxed);
}

int tablebaseMappedFiles() { return mappedFiles.load(std::memory_order_relaxed); }

int tablebaseCount() { return wdlPieceCount + wdlPawnCount; }

int tablebaseBucketMax() {
    int most = 0;
    for (int b = 0; b < TB_BUCKETS; b++) {
        int n = 0;
        for (int i = 0; i < HSHMAX; i++) n += tbHash[b][i].ptr != nullptr;
        if (n > most) most = n;
    }
    return most;
}

// Copies a configured directory into its field; false (with a line saying so) when it is too long.
static bool setDirectory(char field[TB_DIR_SIZE], const char* dir, const char* what) {
    field[0] = '\0';
    // An empty folder holds no tables (its names would land at the file system's root).
    if (!dir || !*dir) return false;
    if (strlen(dir) >= size_t(TB_DIR_SIZE)) {
        Out("%s directory longer than %d characters, not used: %s\n", what, TB_DIR_SIZE - 1, dir);
        return false;
    }
    strcpy(field, dir);
    return true;
}

// Material key of a name's counts; mirrored exchanges the two sides.
static uint64_t nameKey(const uint8_t counts[16], bool mirrored) {
    uint64_t key = 0;
    for (int t = PAWN; t <= KING; t++) {
        int first = counts[t], second = counts[8 + t];
        if (mirrored) {
            first = counts[8 + t];
            second = counts[t];
        }
        for (int i = 0; i < first; i++) key ^= keyPiece[8 + t][i];
        for (int i = 0; i < second; i++) key ^= keyPiece[t][i];
    }
    return key;
}

// The buckets' room depends on the key values, which are made at start-up: checked here and by a
// test over every name's keys.
static void insertKey(uint64_t key, TbEntry* e) {
    TbHashSlot* bucket = tbHash[key >> 54];
    for (int i = 0; i < HSHMAX; i++)
        if (!bucket[i].ptr) {
            bucket[i].key = key;
            bucket[i].ptr = e;
            return;
        }
    Out("HSHMAX too low!\n");
    exit(1);
}

static int pieceType(char c) {
    switch (c) {
        case 'P':
            return PAWN;
        case 'N':
            return KNIGHT;
        case 'B':
            return BISHOP;
        case 'R':
            return ROOK;
        case 'Q':
            return QUEEN;
        case 'K':
            return KING;
    }
    return 0;
}

void registerTable(const char* name) {
    // 1. The combination is present when its WDL file can be opened.
    if (!wdlDirectoryUsable) return;
    char path[TB_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s.rtbw", wdlDirectory, name);
    // A FIFO of a table's name would block the open.
    if (!IsRegularFile(path)) return;
    FILE* f = fopen(path, "rb");
    if (!f) return;
    fclose(f);

    // 2. Men by type | colour.
    uint8_t counts[16] = {0};
    int colour = 0;
    for (const char* s = name; *s; s++) {
        if (*s == 'v')
            colour = 8;
        else if (pieceType(*s))
            counts[pieceType(*s) | colour]++;
    }

    // 3. Keys of both colour orders.
    uint64_t key = nameKey(counts, false), mirroredKey = nameKey(counts, true);

    // 4. The next free record of its kind.
    bool pawns = counts[PAWN] + counts[8 + PAWN] > 0;
    TbEntry* e;
    // Each name is registered once per registry, so the sizes checked above leave room.
    if (!pawns) {
        assert(wdlPieceCount < TBMAX_PIECE);
        e = &wdlPieceTables[wdlPieceCount++];
    } else {
        assert(wdlPawnCount < TBMAX_PAWN);
        e = &wdlPawnTables[wdlPawnCount++];
    }

    // 5. Material facts.
    e->data = MappedFile{nullptr, 0};
    e->key = key;
    e->ready.store(0, std::memory_order_relaxed);
    int num = 0;
    for (int i = 0; i < 16; i++) num += counts[i];
    e->num = uint8_t(num);
    e->symmetric = key == mirroredKey;
    e->hasPawns = pawns;
    e->dtzFailed = 0;
    memcpy(e->counts, counts, sizeof counts);

    // 6. Leading pawns, or the encoding of the leading men.
    if (pawns) {
        WdlPawnTable* t = static_cast<WdlPawnTable*>(e);
        t->pawns[0] = counts[PAWN];
        t->pawns[1] = counts[8 + PAWN];
        if (counts[8 + PAWN] > 0 && (counts[PAWN] == 0 || counts[8 + PAWN] < counts[PAWN])) {
            t->pawns[0] = counts[8 + PAWN];
            t->pawns[1] = counts[PAWN];
        }
        memset(t->file, 0, sizeof t->file);
    } else {
        WdlPieceTable* t = static_cast<WdlPieceTable*>(e);
        int unique = 0;
        for (int i = 0; i < 16; i++) unique += counts[i] == 1;
        t->encType = unique >= 3 ? 0 : 2;
        t->precomp[0] = t->precomp[1] = nullptr;
    }

    // 7. Found under both colour orders.
    insertKey(key, e);
    if (mirroredKey != key) insertKey(mirroredKey, e);
}

// Frees what an earlier registry set up (mapped files, decoding tables, the DTZ cache).
static void releaseRegistry() {
    for (int i = 0; i < wdlPieceCount; i++) releaseWdlTable(&wdlPieceTables[i]);
    for (int i = 0; i < wdlPawnCount; i++) releaseWdlTable(&wdlPawnTables[i]);
    for (int i = 0; i < DTZ_ENTRIES; i++)
        if (dtzCache[i].ptr) freeDtzTable(dtzCache[i].ptr);
}

// K, the white men, v, K, the black men; each man is an index into " QRBNP", 0 ending the list.
struct TableName {
    char text[TB_NAME_SIZE];
};
static constexpr TableName nameOf(const int (&white)[4], const int (&black)[2]) {
    constexpr char L[] = " QRBNP";
    TableName n{};
    int at = 0;
    n.text[at++] = 'K';
    for (int i = 0; i < 4 && white[i]; i++) n.text[at++] = L[white[i]];
    n.text[at++] = 'v';
    n.text[at++] = 'K';
    for (int i = 0; i < 2 && black[i]; i++) n.text[at++] = L[black[i]];
    return n;
}

// Calls fn for each of the 510 names of three to six men, in their fixed order.
template <typename Fn>
static constexpr void forEachTableName(Fn fn) {
    for (int i = 1; i <= 5; i++) fn(nameOf({i}, {}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++) fn(nameOf({i}, {j}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++) fn(nameOf({i, j}, {}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++)
            for (int k = 1; k <= 5; k++) fn(nameOf({i, j}, {k}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++)
            for (int k = j; k <= 5; k++) fn(nameOf({i, j, k}, {}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++)
            for (int k = i; k <= 5; k++)
                for (int l = (k == i) ? j : k; l <= 5; l++) fn(nameOf({i, j}, {k, l}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++)
            for (int k = j; k <= 5; k++)
                for (int l = 1; l <= 5; l++) fn(nameOf({i, j, k}, {l}).text);
    for (int i = 1; i <= 5; i++)
        for (int j = i; j <= 5; j++)
            for (int k = j; k <= 5; k++)
                for (int l = k; l <= 5; l++) fn(nameOf({i, j, k, l}, {}).text);
}

// How many of the names have no pawn and how many have one; the records are sized by them.
struct NameCounts {
    int all, pawnless, withPawns;
};
static constexpr NameCounts countTableNames() {
    NameCounts c{0, 0, 0};
    forEachTableName([&](const char* s) {
        bool pawns = false;
        for (; *s; s++) pawns |= *s == 'P';
        c.all++;
        (pawns ? c.withPawns : c.pawnless)++;
    });
    return c;
}
static_assert(countTableNames().all == 510);
static_assert(countTableNames().pawnless <= TBMAX_PIECE,
              "wdlPieceTables has no room for every pawnless name");
static_assert(countTableNames().withPawns <= TBMAX_PAWN,
              "wdlPawnTables has no room for every name with pawns");

int tablebaseNames(char names[][TB_NAME_SIZE], int max) {
    int n = 0;
    forEachTableName([&](const char* s) {
        if (n < max) strcpy(names[n], s);
        n++;
    });
    return n;
}

void initTablebases(const char* dtzDir, const char* wdlDir) {
    // A second call (a new folder) first gives back what the first one set up.
    releaseRegistry();

    // 1. The directories.
    dtzDirectoryUsable = setDirectory(dtzDirectory, dtzDir, "DTZ");
    wdlDirectoryUsable = setDirectory(wdlDirectory, wdlDir, "WDL");

    // 2. Empty registry, hash and cache.
    wdlPieceCount = wdlPawnCount = 0;
    for (int b = 0; b < TB_BUCKETS; b++)
        for (int i = 0; i < HSHMAX; i++) tbHash[b][i] = TbHashSlot{0, nullptr};
    for (int i = 0; i < DTZ_ENTRIES; i++) dtzCache[i] = DtzCacheSlot{0, 0, nullptr};

    // 3. The environment overrides the settings.
    const char* env = getenv("RTBZDIR");
    if (env && *env && strlen(env) <= 99) {
        strcpy(dtzDirectory, env);
        dtzDirectoryUsable = true;
        Out("$DTZDIR loaded");
    }
    env = getenv("RTBWDIR");
    if (env && *env && strlen(env) <= 99) {
        strcpy(wdlDirectory, env);
        wdlDirectoryUsable = true;
        Out("$WDLDIR loaded");
    }

    // 4. Every name of three to six men.
    forEachTableName([](const char* s) { registerTable(s); });

    // 5. The count.
    Out("Found %d tablebases.\n", tablebaseCount());
}
