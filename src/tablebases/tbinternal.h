// Records and helpers shared by the files of the tablebase module.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "board/position.h"
#include "platform/platform.h"

constexpr int TBMAX_PIECE = 254;
constexpr int TBMAX_PAWN = 256;
constexpr int HSHMAX = 5;
constexpr int TB_BUCKETS = 1024;
constexpr int DTZ_ENTRIES = 64;
constexpr int TB_DIR_SIZE = 128;  // directory fields: at most 127 characters
constexpr int TB_PATH_SIZE = 160;
constexpr int TB_NAME_SIZE = 16;

// Little-endian and big-endian reads from the mapped files, at any alignment.
inline uint32_t readLe16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t readLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint32_t readBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The header and section pointers of one compressed value stream.
struct DecodeTable {
    const uint8_t* indexTable;  // 6-byte entries: block (u32), offset (u16)
    const uint8_t* sizeTable;   // u16 per block: values in the block - 1
    const uint8_t* dataBlocks;
    const uint8_t* offsetTable;    // u16 first symbol per code length, from minLength on
    uint8_t* symbolLength;         // per symbol: values it expands to - 1
    const uint8_t* symbolPattern;  // 3-byte symbol records
    const uint8_t* fileEnd;        // end of the mapping: no read goes past it
    int32_t blockSizeLog2;
    int32_t indexBits;  // 0: the whole stream is one value
    int32_t minLength;  // shortest code; the value of a single-value stream
    int32_t maxLength;
    uint32_t symbolCount;
    uint64_t indexEntries;  // entries of indexTable
    uint64_t sizeEntries;   // entries of sizeTable (real and extra blocks)
    uint64_t realBlocks;
    uint32_t* base;  // left-aligned smallest code per length
};

// What every registry record starts with; TbHash points at these.
struct TbEntry {
    MappedFile data;             // the WDL file once mapped
    uint64_t key;                // material key with the first-named side as White
    std::atomic<uint8_t> ready;  // 0 registered, 1 set up; 2 set-up failed, never retried
    uint8_t num;
    uint8_t symmetric;
    uint8_t hasPawns;
    uint8_t dtzFailed;   // main thread only: the DTZ file failed once, not tried again
    uint8_t counts[16];  // men by table code (type | colour 8), from the name
};

struct WdlPieceTable : TbEntry {
    uint8_t encType;
    DecodeTable* precomp[2];
    int32_t factor[2][6];
    uint8_t pieces[2][6];
    uint8_t norm[2][6];
};

struct WdlPawnSlice {
    DecodeTable* precomp[2];
    int32_t factor[2][6];
    uint8_t pieces[2][6];
    uint8_t norm[2][6];
};

struct WdlPawnTable : TbEntry {
    uint8_t pawns[2];
    WdlPawnSlice file[4];
};

struct DtzEntry {
    MappedFile data;
    uint64_t key;
    uint8_t num;
    uint8_t symmetric;
    uint8_t hasPawns;
};

struct DtzPieceTable : DtzEntry {
    uint8_t encType;
    DecodeTable* precomp;
    int32_t factor[6];
    uint8_t pieces[6];
    uint8_t norm[6];
    uint8_t flags;
    uint16_t mapIdx[4];
    const uint8_t* map;
};

struct DtzPawnSlice {
    DecodeTable* precomp;
    int32_t factor[6];
    uint8_t pieces[6];
    uint8_t norm[6];
};

struct DtzPawnTable : DtzEntry {
    uint8_t pawns[2];
    DtzPawnSlice file[4];
    uint8_t flags[4];
    uint16_t mapIdx[4][4];
    const uint8_t* map;
};

struct TbHashSlot {
    uint64_t key;
    TbEntry* ptr;
};

struct DtzCacheSlot {
    uint64_t key1;
    uint64_t key2;
    DtzEntry* ptr;
};

// Registry (written by initTablebases, then read by every search thread).
extern char wdlDirectory[TB_DIR_SIZE];
extern char dtzDirectory[TB_DIR_SIZE];
extern bool wdlDirectoryUsable;
extern bool dtzDirectoryUsable;
extern WdlPieceTable wdlPieceTables[TBMAX_PIECE];
extern int wdlPieceCount;
extern WdlPawnTable wdlPawnTables[TBMAX_PAWN];
extern int wdlPawnCount;
extern TbHashSlot tbHash[TB_BUCKETS][HSHMAX];
extern std::mutex tbMutex;
// Main thread only.
extern DtzCacheSlot dtzCache[DTZ_ENTRIES];

// Registry record of a material key, or null.
inline TbEntry* findTable(uint64_t key) {
    TbHashSlot* bucket = tbHash[key >> 54];
    for (int i = 0; i < HSHMAX; i++)
        if (bucket[i].key == key && bucket[i].ptr) return bucket[i].ptr;
    return nullptr;
}

// Registers one material if its WDL file exists.
void registerTable(const char* name);

// Maps a whole table file; on failure prints why and returns false.
bool mapTableFile(const char* path, MappedFile& out);
// Unmaps a file mapped by mapTableFile.
void unmapTableFile(MappedFile& f);

// Reads one value-stream header at p (not past end). Gives the table, the
// three section lengths, the next header and the flags byte; false when the
// header is not well formed.
bool readDecodeTable(const uint8_t* p, const uint8_t* end, uint64_t size, bool wdl, DecodeTable** out,
                     uint64_t lengths[3], const uint8_t** next, uint8_t* flags);
// Stored value at idx, or -1 when the stream proves damaged.
int decodeValue(const DecodeTable* d, uint64_t idx);
void freeDecodeTable(DecodeTable* d);

// Sets a WDL record up from its file (caller holds tbMutex); false on failure.
bool initWdlTable(TbEntry* e, const char* name);
// Releases what initWdlTable set up.
void releaseWdlTable(TbEntry* e);
// Loads a DTZ table into cache slot 0 (a null record when it fails).
void loadDtzTable(const char* name, uint64_t key1, uint64_t key2);
void freeDtzTable(DtzEntry* e);

// Indexing.
uint64_t piecesOfType(const Position& pos, int colour, int type);
uint64_t materialKey(const Position& pos, int swap);
void materialName(const Position& pos, int swap, char name[TB_NAME_SIZE]);
uint64_t bareKingsKey();
uint64_t pieceIndex(int num, int encType, const uint8_t* norm, uint8_t* squares, const int32_t* factor);
uint64_t pawnIndex(const uint8_t pawns[2], int num, const uint8_t* norm, uint8_t* squares,
                   const int32_t* factor);
// File slice (0..3) of a leading pawn list; squares[0] becomes the pawn that picks it.
int leadingPawnSlice(uint8_t* squares, int leadCount);
// C(n, k) as the product of k falling factors over k!, in 32-bit arithmetic.
constexpr int32_t binomial(int n, int k) {
    if (k < 0 || n < k) return 0;
    int32_t f = 1, l = 1;
    for (int i = 0; i < k; i++) {
        f *= n - i;
        l *= i + 1;
    }
    return f / l;
}
// Index-space multiplier of the leading group: three unique men, -, the two kings.
constexpr uint64_t pivotFactor[3] = {31332, 28056, 462};
