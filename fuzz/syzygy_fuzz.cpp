// A WDL and a DTZ table of one small material (KRvK or KPvK), damaged in any way: registering,
// probing and ranking root moves with them end cleanly with values in range.
//   byte 0       the material: even KRvK, odd KPvK
//   bytes 1-4    the WDL file's length, little-endian (cut to what follows)
//   then         the WDL file, then the DTZ file
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "fuzz/fuzz_util.h"
#include "tablebases/tablebases.h"
#include "tests/common/placement.h"

static PositionStack game;

// The FEN of the kings and one more white man (R or P) on the given squares, a1 = 0.
static std::string Fen(int wk, int bk, int man, char manLetter, bool blackToMove) {
    char board[64];
    memset(board, 0, sizeof board);
    board[wk] = 'K';
    board[bk] = 'k';
    board[man] = manLetter;
    std::string fen = PlacementText(board, 0);
    return fen + (blackToMove ? " b - - 0 1" : " w - - 0 1");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const bool pawn = data[0] & 1;
    size_t wdlSize = size_t(data[1]) | size_t(data[2]) << 8 | size_t(data[3]) << 16 | size_t(data[4]) << 24;
    data += 5;
    size -= 5;
    if (wdlSize > size) wdlSize = size;
    const char* name = pawn ? "KPvK" : "KRvK";
    static std::string last;
    if (!last.empty()) {
        // The other material's files from an earlier input must not be found.
        std::filesystem::remove(ScratchDir() + "/" + last + ".rtbw");
        std::filesystem::remove(ScratchDir() + "/" + last + ".rtbz");
    }
    last = name;
    WriteScratch(std::string(name) + ".rtbw", data, wdlSize);
    WriteScratch(std::string(name) + ".rtbz", data + wdlSize, size - wdlSize);
    initTablebases(ScratchDir().c_str(), ScratchDir().c_str());
    FUZZ_CHECK(tablebaseCount() <= 1);

    // Positions spread over the board, chosen by the input so that each input probes its own.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; i += 1 + size / 64) h = (h ^ data[i]) * 16777619u;
    for (int k = 0; k < 12; k++) {
        h = h * 1103515245u + 12345u;
        int wk = int(h >> 8) & 63, bk = int(h >> 16) & 63, man = int(h >> 24) & 63;
        if (pawn) man = 8 + man % 48;
        if (wk == bk || wk == man || bk == man) continue;
        game.current = NewGame(game);
        if (!ParseFen(game, Fen(wk, bk, man, pawn ? 'P' : 'R', k & 1).c_str(), nullptr)) continue;
        int success = 0;
        int wdl = probeWdl(game.current, &success);
        if (success) FUZZ_CHECK(wdl >= -2 && wdl <= 2);
        probeDtz(game.current, &success);

        MoveEntry list[MAX_MOVES];
        MoveEntry* end = GenerateLegal(*game.current, list);
        int16_t score = 0;
        MoveEntry* kept = end;
        if (RootProbe(game.current, list, &score, &kept, game.positionStack))
            FUZZ_CHECK(kept >= list && kept <= end);
        else
            FUZZ_CHECK(kept == end);
    }
    return 0;
}
