// Table files: piece headers, groups and factors, and the order of the sections.
#include <cstdio>

#include "tablebases/indextables.h"
#include "tablebases/tbinternal.h"

constexpr uint32_t WDL_MAGIC = 0x5D23E871;
constexpr uint32_t DTZ_MAGIC = 0xA50C66D7;

// Where a walk over a mapped file stands; every step is checked against its size.
struct FileWalk {
    const uint8_t* data;
    uint64_t size;
    uint64_t off;
    bool Has(uint64_t n) const { return off <= size && size - off >= n; }
    const uint8_t* At() const { return data + off; }
    void padToEven() { off += off & 1; }
    void alignTo64() { off = (off + 63) & ~uint64_t(63); }
};

// Reads the piece codes of one side (nibble shift 0 or 4) and checks them against the
// material: each code one run as long as its count, every man listed once.
static bool readPieceCodes(const uint8_t* codes, int shift, int num, const uint8_t counts[16],
                           uint8_t* pieces) {
    bool seen[16] = {false};
    for (int i = 0; i < num;) {
        int c = (codes[i] >> shift) & 0x0F;
        if (counts[c] == 0 || seen[c] || i + counts[c] > num) return false;
        seen[c] = true;
        for (int k = 0; k < counts[c]; k++, i++) {
            if (((codes[i] >> shift) & 0x0F) != c) return false;
            pieces[i] = uint8_t(c);
        }
    }
    return true;
}

// Group sizes from position `from` on: runs of equal codes.
static void fillRuns(const uint8_t* pieces, int num, int from, uint8_t* norm) {
    for (int i = from; i < num;) {
        int j = i + 1;
        while (j < num && pieces[j] == pieces[i]) j++;
        norm[i] = uint8_t(j - i);
        i = j;
    }
}

// Index multipliers of a pawnless side; returns its index-space size, 0 when the
// order does not fit the groups.
static uint64_t pieceFactors(int num, int encType, int order, const uint8_t* norm, int32_t* factor) {
    int n = 64 - norm[0];
    uint64_t prod = 1;
    bool pivotPlaced = false;
    for (int i = norm[0], k = 0; i < num || k == order; k++) {
        if (k == order) {
            if (prod > uint64_t(INT32_MAX)) return 0;
            factor[0] = int32_t(prod);
            prod *= pivotFactor[encType];
            pivotPlaced = true;
        } else {
            if (prod > uint64_t(INT32_MAX)) return 0;
            factor[i] = int32_t(prod);
            prod *= uint64_t(binomial(n, norm[i]));
            n -= norm[i];
            i += norm[i];
        }
    }
    return pivotPlaced ? prod : 0;
}

// Index multipliers of one side of file slice f of a pawn table; 0 when the orders do not fit.
static uint64_t pawnFactors(int num, int order, int order2, const uint8_t* norm, int f, int32_t* factor) {
    int i = norm[0];
    if (order2 < 15) i += norm[i];
    int n = 64 - i;
    uint64_t prod = 1;
    bool leadPlaced = false, secondPlaced = order2 >= 15;
    for (int k = 0; i < num || k == order || k == order2; k++) {
        if (prod > uint64_t(INT32_MAX)) return 0;
        if (k == order) {
            factor[0] = int32_t(prod);
            prod *= uint64_t(tbIndex.pawnFactor[norm[0] - 1][f]);
            leadPlaced = true;
        } else if (k == order2) {
            factor[norm[0]] = int32_t(prod);
            prod *= uint64_t(binomial(48 - norm[0], norm[norm[0]]));
            secondPlaced = true;
        } else {
            factor[i] = int32_t(prod);
            prod *= uint64_t(binomial(n, norm[i]));
            n -= norm[i];
            i += norm[i];
        }
    }
    return leadPlaced && secondPlaced ? prod : 0;
}

// One side of a pawnless header (order byte, then the codes): pieces, norm, factor and size.
static bool readPieceSide(const uint8_t* hdr, int shift, const TbEntry& e, int encType, uint8_t* pieces,
                          uint8_t* norm, int32_t* factor, uint64_t* size) {
    int num = e.num;
    if (!readPieceCodes(hdr + 1, shift, num, e.counts, pieces)) return false;
    int lead = encType == 0 ? 3 : 2;
    for (int i = 0; i < lead; i++)
        if (e.counts[pieces[i]] != 1) return false;  // the leading group is made of unique men
    for (int i = 0; i < 6; i++) norm[i] = 0;
    norm[0] = uint8_t(lead);
    fillRuns(pieces, num, lead, norm);
    *size = pieceFactors(num, encType, (hdr[0] >> shift) & 0x0F, norm, factor);
    return *size != 0;
}

// One side of a per-file pawn header: pieces, norm, factor and size of slice f.
static bool readPawnSide(const uint8_t* hdr, int shift, const TbEntry& e, const uint8_t pawns[2], int f,
                         uint8_t* pieces, uint8_t* norm, int32_t* factor, uint64_t* size) {
    int num = e.num;
    bool second = pawns[1] > 0;
    int order = (hdr[0] >> shift) & 0x0F;
    int order2 = second ? (hdr[1] >> shift) & 0x0F : 15;
    if (!readPieceCodes(hdr + 1 + second, shift, num, e.counts, pieces)) return false;
    // The leading pawns first, then the other colour's pawns.
    if ((pieces[0] & 7) != PAWN || e.counts[pieces[0]] != pawns[0]) return false;
    if (second && pieces[pawns[0]] != (pieces[0] ^ 8)) return false;
    for (int i = 0; i < 6; i++) norm[i] = 0;
    norm[0] = pawns[0];
    if (second) norm[pawns[0]] = pawns[1];
    fillRuns(pieces, num, pawns[0] + pawns[1], norm);
    *size = pawnFactors(num, order, order2, norm, f, factor);
    return *size != 0;
}

// The streams of one file in file order, with their section lengths.
struct StreamList {
    DecodeTable* table[8];
    uint64_t length[8][3];
    int count;
};

// Index tables, then size tables, then data sections (each at a multiple of 64).
static bool placeSections(FileWalk& w, StreamList& s) {
    for (int i = 0; i < s.count; i++) {
        if (!w.Has(s.length[i][0])) return false;
        s.table[i]->indexTable = w.At();
        w.off += s.length[i][0];
    }
    for (int i = 0; i < s.count; i++) {
        if (!w.Has(s.length[i][1])) return false;
        s.table[i]->sizeTable = w.At();
        w.off += s.length[i][1];
    }
    for (int i = 0; i < s.count; i++) {
        w.alignTo64();
        if (s.length[i][2] == 0) continue;
        if (!w.Has(s.length[i][2])) return false;
        s.table[i]->dataBlocks = w.At();
        w.off += s.length[i][2];
    }
    return true;
}

// Reads one stream header at the walk's position into *out and the list.
static bool readStream(FileWalk& w, uint64_t size, bool wdl, StreamList& s, DecodeTable** out,
                       uint8_t* flags) {
    const uint8_t* next;
    uint8_t f = 0;
    if (w.off > w.size) return false;
    if (!readDecodeTable(w.At(), w.data + w.size, size, wdl, out, s.length[s.count], &next, &f)) return false;
    s.table[s.count++] = *out;
    w.off = uint64_t(next - w.data);
    if (flags) *flags = f;
    return true;
}

// Fills a WDL record from its mapped file; false when the file is not well formed.
static bool setUpWdl(TbEntry* e) {
    FileWalk w{e->data.data, e->data.size, 0};
    if (!w.Has(5) || readLe32(w.data) != WDL_MAGIC) return false;
    int flags = w.data[4];
    bool split = flags & 1;
    int files = (flags & 2) ? 4 : 1;
    int sides = split ? 2 : 1;
    int num = e->num;
    StreamList streams{};
    w.off = 5;

    if (!e->hasPawns) {
        WdlPieceTable* t = static_cast<WdlPieceTable*>(e);
        uint64_t size[2];
        if (!w.Has(uint64_t(num) + 1)) return false;
        for (int s = 0; s < 2; s++)
            if (!readPieceSide(w.At(), 4 * s, *e, t->encType, t->pieces[s], t->norm[s], t->factor[s],
                               &size[s]))
                return false;
        w.off += num + 1;
        w.padToEven();
        for (int s = 0; s < sides; s++)
            if (!readStream(w, size[s], true, streams, &t->precomp[s], nullptr)) return false;
    } else {
        WdlPawnTable* t = static_cast<WdlPawnTable*>(e);
        uint64_t size[4][2];
        int headerLength = num + 1 + (t->pawns[1] > 0);
        for (int f = 0; f < 4; f++) {
            if (!w.Has(uint64_t(headerLength))) return false;
            WdlPawnSlice& sl = t->file[f];
            for (int s = 0; s < 2; s++)
                if (!readPawnSide(w.At(), 4 * s, *e, t->pawns, f, sl.pieces[s], sl.norm[s], sl.factor[s],
                                  &size[f][s]))
                    return false;
            // Every slice and side names the same leading pawns.
            if (t->file[f].pieces[0][0] != t->file[0].pieces[0][0] ||
                t->file[f].pieces[1][0] != t->file[0].pieces[0][0])
                return false;
            w.off += headerLength;
        }
        w.padToEven();
        for (int f = 0; f < files; f++)
            for (int s = 0; s < sides; s++)
                if (!readStream(w, size[f][s], true, streams, &t->file[f].precomp[s], nullptr)) return false;
    }
    return placeSections(w, streams);
}

// Frees the decoding tables of a WDL record and unmaps its file.
void releaseWdlTable(TbEntry* e) {
    if (!e->hasPawns) {
        WdlPieceTable* t = static_cast<WdlPieceTable*>(e);
        for (int s = 0; s < 2; s++) {
            freeDecodeTable(t->precomp[s]);
            t->precomp[s] = nullptr;
        }
    } else {
        WdlPawnTable* t = static_cast<WdlPawnTable*>(e);
        for (int f = 0; f < 4; f++)
            for (int s = 0; s < 2; s++) {
                freeDecodeTable(t->file[f].precomp[s]);
                t->file[f].precomp[s] = nullptr;
            }
    }
    unmapTableFile(e->data);
}

bool initWdlTable(TbEntry* e, const char* name) {
    // 1. Map the file.
    char path[TB_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s.rtbw", wdlDirectory, name);
    if (!mapTableFile(path, e->data)) return false;
    // 2. Headers, decoding tables and sections; a file that breaks the format is let go.
    if (!setUpWdl(e)) {
        Out("Corrupted table.\n");
        releaseWdlTable(e);
        return false;
    }
    return true;
}

// Value maps of one DTZ stream: four maps of a length byte and that many values.
static bool readMaps(FileWalk& w, uint64_t mapStart, uint16_t mapIdx[4]) {
    for (int i = 0; i < 4; i++) {
        if (!w.Has(1)) return false;
        uint64_t first = w.off + 1 - mapStart;
        if (first > 0xFFFF) return false;
        mapIdx[i] = uint16_t(first);
        w.off += 1 + uint64_t(w.data[w.off]);
        if (w.off > w.size) return false;
    }
    return true;
}

// Fills a DTZ record from its mapped file; false when the file is not well formed.
static bool setUpDtz(DtzEntry* t, const TbEntry& e) {
    FileWalk w{t->data.data, t->data.size, 0};
    if (!w.Has(5) || readLe32(w.data) != DTZ_MAGIC) return false;
    int files = (w.data[4] & 2) ? 4 : 1;
    int num = t->num;
    StreamList streams{};
    w.off = 5;

    if (!t->hasPawns) {
        DtzPieceTable* p = static_cast<DtzPieceTable*>(t);
        uint64_t size;
        if (!w.Has(uint64_t(num) + 1)) return false;
        if (!readPieceSide(w.At(), 0, e, p->encType, p->pieces, p->norm, p->factor, &size)) return false;
        w.off += num + 1;
        w.padToEven();
        if (!readStream(w, size, false, streams, &p->precomp, &p->flags)) return false;
        uint64_t mapStart = w.off;
        p->map = w.At();
        if (p->flags & 2) {
            if (!readMaps(w, mapStart, p->mapIdx)) return false;
            w.padToEven();
        }
    } else {
        DtzPawnTable* p = static_cast<DtzPawnTable*>(t);
        uint64_t size[4];
        int headerLength = num + 1 + (p->pawns[1] > 0);
        for (int f = 0; f < 4; f++) {
            if (!w.Has(uint64_t(headerLength))) return false;
            DtzPawnSlice& sl = p->file[f];
            if (!readPawnSide(w.At(), 0, e, p->pawns, f, sl.pieces, sl.norm, sl.factor, &size[f]))
                return false;
            if (sl.pieces[0] != p->file[0].pieces[0]) return false;
            w.off += headerLength;
        }
        w.padToEven();
        for (int f = 0; f < files; f++)
            if (!readStream(w, size[f], false, streams, &p->file[f].precomp, &p->flags[f])) return false;
        uint64_t mapStart = w.off;
        p->map = w.At();
        for (int f = 0; f < files; f++)
            if ((p->flags[f] & 2) && !readMaps(w, mapStart, p->mapIdx[f])) return false;
        w.padToEven();
    }
    return placeSections(w, streams);
}

void freeDtzTable(DtzEntry* e) {
    if (!e) return;
    unmapTableFile(e->data);
    if (!e->hasPawns) {
        DtzPieceTable* p = static_cast<DtzPieceTable*>(e);
        freeDecodeTable(p->precomp);
        delete p;
    } else {
        DtzPawnTable* p = static_cast<DtzPawnTable*>(e);
        for (int f = 0; f < 4; f++) freeDecodeTable(p->file[f].precomp);
        delete p;
    }
}

void loadDtzTable(const char* name, uint64_t key1, uint64_t key2) {
    // 1. The slot exists from now on, with no record until the load succeeds.
    dtzCache[0] = DtzCacheSlot{key1, key2, nullptr};

    // 2. The registry record; a file that failed once is not tried again.
    TbEntry* e = findTable(key1);
    if (!e || e->dtzFailed || !dtzDirectoryUsable) return;

    // 3. A fresh record and the mapped file.
    char path[TB_PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s.rtbz", dtzDirectory, name);
    MappedFile file;
    if (!mapTableFile(path, file)) {
        e->dtzFailed = 1;
        return;
    }
    DtzEntry* t;
    if (e->hasPawns) {
        DtzPawnTable* p = new DtzPawnTable();
        p->pawns[0] = static_cast<WdlPawnTable*>(e)->pawns[0];
        p->pawns[1] = static_cast<WdlPawnTable*>(e)->pawns[1];
        t = p;
    } else {
        DtzPieceTable* p = new DtzPieceTable();
        p->encType = static_cast<WdlPieceTable*>(e)->encType;
        t = p;
    }
    // 4. Material facts from the registry.
    t->data = file;
    t->key = e->key;
    t->num = e->num;
    t->symmetric = e->symmetric;
    t->hasPawns = e->hasPawns;

    // 5. Headers, maps and sections.
    if (!setUpDtz(t, *e)) {
        Out("Corrupted table.\n");
        e->dtzFailed = 1;
        freeDtzTable(t);
        return;
    }
    // 6. Into the front slot.
    dtzCache[0].ptr = t;
}
