/*
 * Tests the tables of random keys that positions and the tablebase registry are hashed with.
 * Material names are built in registration order, turned into keys for both colour assignments,
 * and counted by their top ten bits, the bucket number findTable uses. The other tests read single
 * entries of the key tables, and play moves to compare the key carried along from move to move
 * with FullKey, which serves as the reference.
 */
#include "board/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "board_helpers.h"

// The 510 table names of three to six men, families in the registry's order.
static std::vector<std::string> TableNames() {
    // Loops that start at the previous index keep the men of a side in this order, so KQRvK is
    // listed and KRQvK is not.
    const char* L = "QRBNP";
    std::vector<std::string> n;
    auto add = [&](std::initializer_list<int> first, std::initializer_list<int> second) {
        std::string s = "K";
        for (int i : first) s += L[i];
        s += "vK";
        for (int i : second) s += L[i];
        n.push_back(s);
    };
    for (int i = 0; i < 5; i++) add({i}, {});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++) add({i}, {j});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++) add({i, j}, {});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++)
            for (int k = 0; k < 5; k++) add({i, j}, {k});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++)
            for (int k = j; k < 5; k++) add({i, j, k}, {});
    // The second pair never sorts before the first, so a pairing appears once: KQQvKQR is listed,
    // KQRvKQQ is not. That leaves 120 names of the 15 * 15 combinations.
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++)
            for (int k = i; k < 5; k++)
                for (int l = (k == i ? j : k); l < 5; l++) add({i, j}, {k, l});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++)
            for (int k = j; k < 5; k++)
                for (int l = 0; l < 5; l++) add({i, j, k}, {l});
    for (int i = 0; i < 5; i++)
        for (int j = i; j < 5; j++)
            for (int k = j; k < 5; k++)
                for (int l = k; l < 5; l++) add({i, j, k, l}, {});
    return n;
}

// The material key of a name: first side in rows 8 + t, second in rows t, column = count index.
static uint64_t MaterialKey(const std::string& name, bool mirrored) {
    int count[16] = {};
    int colour = 0;
    for (char c : name) {
        if (c == 'v') {
            colour = 8;
            continue;
        }
        // The position in the string is the piece type, P = 1 to K = 6; the leading space keeps 0
        // free.
        const char* at = std::strchr(" PNBRQK", c);
        count[int(at - " PNBRQK") | colour]++;
    }
    uint64_t key = 0;
    for (int t = 1; t <= 6; t++) {
        // KQvK takes column 0 of rows 13, 14 and 6; mirrored, of rows 5, 6 and 14. A second man of
        // the same kind takes column 1.
        for (int i = 0; i < count[t]; i++) key ^= keyPiece[mirrored ? t : 8 + t][i];
        for (int i = 0; i < count[8 + t]; i++) key ^= keyPiece[mirrored ? 8 + t : t][i];
    }
    return key;
}

TEST(Keys, TableRegistryBucketsHoldAtMostFiveKeys) {
    std::vector<std::string> names = TableNames();
    ASSERT_EQ(names.size(), 510u);
    EXPECT_EQ(names[0], "KQvK");
    EXPECT_EQ(names[5], "KQvKQ");
    EXPECT_EQ(names[509], "KPPPPvK");
    std::set<uint64_t> keys;
    std::map<uint64_t, int> buckets;
    int symmetric = 0;
    for (const std::string& name : names) {
        uint64_t key = MaterialKey(name, false), mirrored = MaterialKey(name, true);
        symmetric += key == mirrored;
        for (uint64_t k :
             key == mirrored ? std::vector<uint64_t>{key} : std::vector<uint64_t>{key, mirrored}) {
            // The insert fails if two materials share a key, which would make a lookup find the
            // wrong table.
            EXPECT_TRUE(keys.insert(k).second) << name;
            buckets[k >> 54]++;
        }
    }
    // Equal sides occur in 5 names like KQvKQ and 15 like KQRvKQR.
    EXPECT_EQ(symmetric, 20);
    // 490 names give two keys each and the 20 symmetric ones a single key.
    EXPECT_EQ(keys.size(), 1000u);
    // A registry bucket has HSHMAX = 5 slots, so a sixth key would find no room.
    for (const auto& [bucket, n] : buckets) EXPECT_LE(n, 5) << "bucket " << bucket;
}

TEST(Keys, FixedEntries) {
    EXPECT_EQ(keyEnPassant[8], 0u);
    EXPECT_EQ(keySide[1], 0u);
    EXPECT_NE(keySide[0], 0u);
    // The move makers take the square a move lands on as a capture of EMPTY.
    for (int sq = 0; sq < 64; sq++) EXPECT_EQ(keyPiece[EMPTY][sq] | keyPiece[8 + EMPTY][sq], 0u) << sq;
    // Two equal entries would cancel under XOR, so the set must keep all 768.
    std::set<uint64_t> seen;
    for (int row : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14})
        for (int sq = 0; sq < 64; sq++) seen.insert(keyPiece[row][sq]);
    EXPECT_EQ(seen.size(), 12u * 64u);
}

TEST(Keys, FullKeyMatchesTheIncrementalKey) {
    Game g;
    uint64_t start = g.Now().key;
    EXPECT_EQ(start, FullKey(g.Now()));
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
        g.Play(m);
        EXPECT_EQ(g.Now().key, FullKey(g.Now())) << m;
    }
    // Both knights are home and White is to move again; the clock and repeat count have changed
    // but must not enter the key.
    EXPECT_EQ(g.Now().key, start);
    // The same board with the other side to move has another key.
    Game white("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"), black("4k3/8/8/8/8/8/8/R3K3 b Q - 0 1");
    EXPECT_NE(white.Now().key, black.Now().key);
    // The piece terms cancel although the board is stored turned for Black; the side and castling
    // terms remain, and keySide[1] is zero.
    EXPECT_EQ(white.Now().key ^ black.Now().key,
              keySide[0] ^ keyCastle[white.Now().castle] ^ keyCastle[black.Now().castle]);
}
