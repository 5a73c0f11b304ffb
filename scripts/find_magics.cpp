// Finds the slider multipliers embedded in src/board/attacks.cpp.
// Build and run from the repository root:
//   g++ -O2 -std=c++20 -Isrc scripts/find_magics.cpp src/board/attacks.cpp -o build/find_magics &&
//   build/find_magics
// The ray masks and the slow ray walks come from the engine's own attack code.
// A fixed seed makes every run print the same table.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"

static uint64_t state = 0x9E3779B97F4A7C15ULL;

static uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

static uint64_t Sparse() { return Next() & Next() & Next(); }

static uint64_t occs[4096], atts[4096], used[4096];
static uint32_t epoch[4096], tries;

typedef uint64_t (*SlowAttacks)(int sq, uint64_t occ);

static uint64_t Find(int sq, uint64_t mask, SlowAttacks walk) {
    int bits = __builtin_popcountll(mask);
    int n = 0;
    uint64_t sub = 0;
    do {
        occs[n] = sub;
        atts[n++] = walk(sq, sub);
        sub = (sub - mask) & mask;
    } while (sub);
    for (;;) {
        uint64_t magic = Sparse();
        if (__builtin_popcountll((mask * magic) >> 56) < 6) continue;
        tries++;
        bool ok = true;
        for (int i = 0; i < n && ok; i++) {
            uint32_t idx = uint32_t((occs[i] * magic) >> (64 - bits));
            if (epoch[idx] != tries) {
                epoch[idx] = tries;
                used[idx] = atts[i];
            } else if (used[idx] != atts[i]) {
                ok = false;
            }
        }
        if (ok) return magic;
    }
}

int main() {
    InitAttacks();  // only for the masks
    const char* names[2] = {"BISHOP_MAGIC", "ROOK_MAGIC"};
    const Magic* magics[2] = {bishopMagics, rookMagics};
    const SlowAttacks walks[2] = {SlowBishopAttacks, SlowRookAttacks};
    for (int t = 0; t < 2; t++) {
        std::printf("static const uint64_t %s[64] = {\n", names[t]);
        for (int sq = 0; sq < 64; sq++)
            std::printf("%s0x%016" PRIX64 "ULL,%s", sq % 4 == 0 ? "    " : " ",
                        Find(sq, magics[t][sq].mask, walks[t]), sq % 4 == 3 ? "\n" : "");
        std::printf("};\n");
    }
}
