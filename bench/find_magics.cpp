// Finds the slider multipliers embedded in src/board/attacks.cpp.
// Build and run: g++ -O2 -std=c++20 bench/find_magics.cpp -o /tmp/find_magics && /tmp/find_magics
// A fixed seed makes every run print the same table.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Must not be zero: the shifts and xors in Next would keep it zero, and each draw would be 0.
static uint64_t state = 0x9E3779B97F4A7C15ULL;

static uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

// A bit survives the three draws with chance 1 in 8, so a candidate has about 8 of its 64 bits
// set. Sparse multipliers pass the test in Find far more often than plain random ones.
static uint64_t Sparse() { return Next() & Next() & Next(); }

// Squares reached from sq along the given steps up to and including the first occupied square.
static uint64_t Walk(int sq, uint64_t occ, const int (*dirs)[2], bool edgeless) {
    uint64_t result = 0;
    for (int d = 0; d < 4; d++) {
        int f = sq % 8 + dirs[d][0], r = sq / 8 + dirs[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            int nf = f + dirs[d][0], nr = r + dirs[d][1];
            if (edgeless && (nf < 0 || nf > 7 || nr < 0 || nr > 7)) break;
            result |= 1ULL << (r * 8 + f);
            if (occ & (1ULL << (r * 8 + f))) break;
            f = nf, r = nr;
        }
    }
    return result;
}

static const int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
static const int BISHOP_DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

static uint64_t occs[4096], atts[4096], used[4096];
// epoch holds the try that last wrote a slot, so used needs no clearing between candidates. tries
// runs on across squares; restarting it would make an earlier square's leftovers look current.
static uint32_t epoch[4096], tries;

static uint64_t Find(int sq, const int (*dirs)[2]) {
    uint64_t mask = Walk(sq, 0, dirs, true);
    int bits = __builtin_popcountll(mask);
    int n = 0;
    uint64_t sub = 0;
    do {
        occs[n] = sub;
        atts[n++] = Walk(sq, sub, dirs, false);
        // Steps through the subsets of mask in rising order and wraps to 0 after the full mask:
        // mask 5 gives 0, 1, 4, 5, 0.
        sub = (sub - mask) & mask;
    } while (sub);
    for (;;) {
        uint64_t magic = Sparse();
        // Cheap filter before the full test: few ones in the product's top byte mean the index
        // bits are poorly spread.
        if (__builtin_popcountll((mask * magic) >> 56) < 6) continue;
        tries++;
        bool ok = true;
        for (int i = 0; i < n && ok; i++) {
            uint32_t idx = uint32_t((occs[i] * magic) >> (64 - bits));
            if (epoch[idx] != tries) {
                epoch[idx] = tries;
                used[idx] = atts[i];
            } else if (used[idx] != atts[i]) {
                // Occupancies may share a slot while their attacks are equal; only differing sets
                // reject the candidate.
                ok = false;
            }
        }
        if (ok) return magic;
    }
}

int main() {
    const char* names[2] = {"BISHOP_MAGIC", "ROOK_MAGIC"};
    const int(*dirs[2])[2] = {BISHOP_DIRS, ROOK_DIRS};
    for (int t = 0; t < 2; t++) {
        std::printf("static const uint64_t %s[64] = {\n", names[t]);
        for (int sq = 0; sq < 64; sq++)
            std::printf("%s0x%016" PRIX64 "ULL,%s", sq % 4 == 0 ? "    " : " ", Find(sq, dirs[t]),
                        sq % 4 == 3 ? "\n" : "");
        std::printf("};\n");
    }
}
