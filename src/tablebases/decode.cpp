// Compressed value streams: canonical prefix codes over a tree of symbol pairs.
#include <cstdlib>

#include "tablebases/tbinternal.h"

// Left and right symbol of a symbol record.
static inline uint32_t leftSymbol(const uint8_t* w) { return uint32_t(w[0]) | (uint32_t(w[1] & 0x0F) << 8); }
static inline uint32_t rightSymbol(const uint8_t* w) { return (uint32_t(w[1]) >> 4) | (uint32_t(w[2]) << 4); }

static inline uint32_t shiftLeft(uint32_t x, int n) { return n >= 32 ? 0 : x << n; }

// Number of values each symbol expands to, minus 1. False when a symbol names one
// outside the table, the pairs form a loop, or an expansion is longer than 256.
static bool computeSymbolLengths(const uint8_t* pattern, uint32_t count, uint8_t* length) {
    uint8_t state[4096] = {0};  // 0 not seen, 1 on the current path, 2 done
    uint16_t stack[4096];
    for (uint32_t s = 0; s < count; s++) {
        if (state[s] == 2) continue;
        int top = 0;
        stack[top++] = uint16_t(s);
        state[s] = 1;
        while (top > 0) {
            uint32_t x = stack[top - 1];
            const uint8_t* w = pattern + 3 * x;
            uint32_t left = leftSymbol(w), right = rightSymbol(w);
            if (right == 0xFFF) {
                length[x] = 0;
                state[x] = 2;
                top--;
                continue;
            }
            if (left >= count || right >= count) return false;
            uint32_t pending = state[left] != 2 ? left : state[right] != 2 ? right : 0xFFFF;
            if (pending != 0xFFFF) {
                if (state[pending] == 1) return false;
                state[pending] = 1;
                stack[top++] = uint16_t(pending);
                continue;
            }
            uint32_t len = uint32_t(length[left]) + length[right] + 1;
            if (len > 255) return false;
            length[x] = uint8_t(len);
            state[x] = 2;
            top--;
        }
    }
    return true;
}

bool readDecodeTable(const uint8_t* p, const uint8_t* end, uint64_t size, bool wdl, DecodeTable** out,
                     uint64_t lengths[3], const uint8_t** next, uint8_t* flags) {
    // 1. The flags byte.
    *out = nullptr;
    lengths[0] = lengths[1] = lengths[2] = 0;
    if (end - p < 2) return false;
    *flags = p[0];

    // 2. A stream of one value has a two-byte header and no sections.
    if (p[0] & 0x80) {
        DecodeTable* d = static_cast<DecodeTable*>(calloc(1, sizeof(DecodeTable)));
        if (!d) return false;
        d->indexBits = 0;
        d->minLength = wdl ? p[1] : 0;
        d->fileEnd = end;
        *out = d;
        *next = p + 2;
        return true;
    }

    // 3. The header fields, each checked against the format before use.
    if (end - p < 12) return false;
    int blockSizeLog2 = p[1], indexBits = p[2], extraBlocks = p[3];
    int32_t realBlocks = int32_t(readLe32(p + 4));
    int maxLength = p[8], minLength = p[9];
    if (blockSizeLog2 > 31 || indexBits < 1 || indexBits > 31 || realBlocks < 0) return false;
    if (minLength < 1 || maxLength > 32 || maxLength < minLength) return false;
    int h = maxLength - minLength + 1;
    if (end - p < 12 + 2 * h) return false;
    uint32_t symbols = readLe16(p + 10 + 2 * h);
    if (symbols == 0 || symbols > 4096) return false;
    int64_t headerLength = 12 + 2 * h + 3 * int64_t(symbols) + (symbols & 1);
    if (end - p < headerLength) return false;

    // 4. Section lengths.
    uint64_t entries = (size + (uint64_t(1) << indexBits) - 1) >> indexBits;
    if (entries > uint64_t(INT32_MAX)) return false;
    lengths[0] = 6 * entries;
    lengths[1] = 2 * (uint64_t(realBlocks) + uint64_t(extraBlocks));
    lengths[2] = uint64_t(realBlocks) << blockSizeLog2;

    DecodeTable* d =
        static_cast<DecodeTable*>(calloc(1, sizeof(DecodeTable) + 4 * size_t(h) + size_t(symbols)));
    if (!d) return false;
    d->base = reinterpret_cast<uint32_t*>(d + 1);
    d->symbolLength = reinterpret_cast<uint8_t*>(d->base + h);
    d->offsetTable = p + 10;
    d->symbolPattern = p + 12 + 2 * h;
    d->fileEnd = end;
    d->blockSizeLog2 = blockSizeLog2;
    d->indexBits = indexBits;
    d->minLength = minLength;
    d->maxLength = maxLength;
    d->symbolCount = symbols;
    d->indexEntries = entries;
    d->sizeEntries = uint64_t(realBlocks) + uint64_t(extraBlocks);
    d->realBlocks = uint64_t(realBlocks);

    // 5. The next header follows the symbols and the padding byte.
    *next = p + headerLength;

    // 6. Expansion lengths.
    if (!computeSymbolLengths(d->symbolPattern, symbols, d->symbolLength)) {
        free(d);
        return false;
    }

    // 7. Left-aligned limits of each code length.
    d->base[h - 1] = 0;
    for (int i = h - 2; i >= 0; i--)
        d->base[i] =
            (d->base[i + 1] + readLe16(d->offsetTable + 2 * i) - readLe16(d->offsetTable + 2 * (i + 1))) / 2;
    for (int i = 0; i < h; i++) d->base[i] = shiftLeft(d->base[i], 32 - (minLength + i));

    *out = d;
    return true;
}

void freeDecodeTable(DecodeTable* d) { free(d); }

int decodeValue(const DecodeTable* d, uint64_t idx) {
    // 1. One value for the whole stream.
    if (d->indexBits == 0) return d->minLength & 0xFF;

    // 2. The index entry nearest to idx.
    uint64_t mainIdx = idx >> d->indexBits;
    if (mainIdx >= d->indexEntries) return -1;
    int32_t lit =
        int32_t(uint32_t(idx & ((uint64_t(1) << d->indexBits) - 1))) - (int32_t(1) << (d->indexBits - 1));
    const uint8_t* entry = d->indexTable + 6 * mainIdx;
    uint64_t block = readLe32(entry);
    lit += int32_t(readLe16(entry + 4));
    if (block >= d->sizeEntries) return -1;

    // 3. Walk to the block that holds the value.
    if (lit < 0) {
        do {
            if (block == 0) return -1;
            block--;
            lit += int32_t(readLe16(d->sizeTable + 2 * block)) + 1;
        } while (lit < 0);
    } else {
        while (lit > int32_t(readLe16(d->sizeTable + 2 * block))) {
            lit -= int32_t(readLe16(d->sizeTable + 2 * block)) + 1;
            if (++block >= d->sizeEntries) return -1;
        }
    }
    if (block >= d->realBlocks) return -1;

    // 4. The block's bit stream, read in big-endian 32-bit words.
    const uint8_t* ptr = d->dataBlocks + (block << d->blockSizeLog2);
    if (d->fileEnd - ptr < 4) return -1;
    uint32_t code = readBe32(ptr);
    ptr += 4;
    uint32_t nextWord = 0;
    int bits = 0;
    const uint32_t* base = d->base;
    const int minLength = d->minLength;
    uint32_t sym;

    // 5. Skip whole symbols until the one that covers lit.
    for (;;) {
        int l = minLength;
        while (code < base[l - minLength]) l++;
        sym = readLe16(d->offsetTable + 2 * (l - minLength)) + ((code - base[l - minLength]) >> (32 - l));
        if (sym >= d->symbolCount) return -1;
        if (lit < int32_t(d->symbolLength[sym]) + 1) break;
        lit -= int32_t(d->symbolLength[sym]) + 1;
        code = shiftLeft(code, l);
        if (bits < l) {
            if (bits > 0) {
                code |= nextWord >> (32 - l);
                l -= bits;
            }
            if (d->fileEnd - ptr < 4) return -1;
            nextWord = readBe32(ptr);
            ptr += 4;
            bits = 32;
        }
        code |= nextWord >> (32 - l);
        nextWord = shiftLeft(nextWord, l);
        bits -= l;
    }

    // 6. Descend the pair tree to the single value.
    while (d->symbolLength[sym] != 0) {
        const uint8_t* w = d->symbolPattern + 3 * sym;
        uint32_t left = leftSymbol(w);
        if (lit < int32_t(d->symbolLength[left]) + 1) {
            sym = left;
        } else {
            lit -= int32_t(d->symbolLength[left]) + 1;
            sym = rightSymbol(w);
        }
    }

    // 7. A leaf's value is its record's first byte.
    return d->symbolPattern[3 * sym];
}
