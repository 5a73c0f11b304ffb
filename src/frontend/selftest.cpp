// The exchange-evaluation self-test: fixed positions, the exchange of a given
// move and that of the capture the move ordering would try first.
#include "frontend/selftest.h"

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "platform/platform.h"
#include "search/searchcore.h"

// The score is seen from the side that makes the move, whichever colour that is. Black's b3a1
// takes an undefended rook and expects 500, the even pawn trade e5d4 expects 0, and a negative
// score means the exchange loses material. A fifth letter in the move, as in "d7d8q", names the
// promotion piece.
struct SeeCase {
    const char* fen;
    const char* move;
    int16_t score;
};

// The expected scores are only printed beside the computed ones. If the piece values used by See
// change, these numbers have to be worked out again.
static const SeeCase SEE_CASES[] = {
    {"3r3k/3r4/2n1n3/8/3p4/2PR4/1B1Q4/3R3K w - - 0 1", "c3d4", -125},
    {"1k1r4/1ppn3p/p4b2/4n3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", 150},
    {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", -1025},
    {"rnb2b1r/ppp2kpp/5n2/4P3/q2P3B/5R2/PPP2PPP/RN1QKB2 w Q - 1 1", "e5f6", 325},
    {"r2q1rk1/2p1bppp/p2p1n2/1p2P3/4P1b1/1nP1BN2/PP3PPP/RN1QR1K1 b - - 1 1", "b3a1", 500},
    {"r1bqkb1r/2pp1ppp/p1n5/1p2p3/3Pn3/1B3N2/PPP2PPP/RNBQ1RK1 b kq - 2 1", "e5d4", 0},
    {"r1bq1r2/pp1ppkbp/4N1p1/n3P1B1/8/2N5/PPP2PPP/R2QK2R w KQ - 2 1", "e6d8", 625},
    {"rnq1k2r/1b3ppp/p2bpn2/1p1p4/3N4/1BN1P3/PPP2PPP/R1BQR1K1 b kq - 0 1", "c8c3", -625},
    {"rn2k2r/1bq2ppp/p2bpn2/1p1p4/3N4/1BN1P3/PPP2PPP/R1BQR1K1 b kq - 5 1", "c7c3", -625},
    {"r2qkbn1/ppp1pp1p/3p1rp1/3Pn3/4P1b1/2N2N2/PPP2PPP/R1BQKB1R b KQq - 2 1", "e5f3", 725},
    {"rnbq1rk1/pppp1ppp/4pn2/8/1bPP4/P1N5/1PQ1PPPP/R1B1KBNR b KQ - 1 1", "b4c3", 0},
    {"r4rk1/3nppbp/bq1p1np1/2pP4/8/2N2NPP/PP2PPB1/R1BQR1K1 b - - 1 1", "f6d5", -225},
    {"r4rk1/1q1nppbp/b2p1np1/2pP4/8/2N2NPP/PP2PPB1/R1BQR1K1 b - - 1 1", "f6d5", -850},
    {"1r3r2/5p2/4p2p/2k1n1P1/2PN1nP1/1P3P2/8/2KR1B1R b - - 0 29", "h6g5", 100},
    {"1r3r2/5p2/4p2p/4n1P1/kPPN1nP1/5P2/8/2KR1B1R b - - 0 1", "h6g5", 100},
    {"2r2rk1/5pp1/pp5p/q2p4/P3n3/1Q3NP1/1P2PP1P/2RR2K1 b - - 1 22", "c8c1", 0},
    {"1r3r1k/p4pp1/2p1p2p/qpQP3P/2P5/3R4/PP3PP1/1K1R4 b - - 0 1", "b5c4", 0},
    {"1r5k/p4pp1/2p1p2p/qpQP3P/2P2P2/1P1R4/P4rP1/1K1R4 b - - 0 1", "b5c4", 0},
    {"r2q1rk1/1b2bppp/p2p1n2/1ppNp3/3nP3/P2P1N1P/BPP2PP1/R1BQR1K1 w - - 4 14", "d5e7", 0},
    {"rnbqrbn1/pp3ppp/3p4/2p2k2/4p3/3B1K2/PPP2PPP/RNB1Q1NR w - - 0 1", "d3e4", 275},
    {"rnb1k2r/p3p1pp/1p3p1b/7n/1N2N3/3P1PB1/PPP1P1PP/R2QKB1R w KQkq - 0 1", "g3b8", 0},
    {"r1b1k2r/p4npp/1pp2p1b/7n/1N2N3/3P1PB1/PPP1P1PP/R2QKB1R w KQkq - 0 1", "e4f6", -225},
    {"2r1k3/pbr3pp/5p1b/2KB3n/1N2N3/3P1PB1/PPP1P1PP/R2Q3R w - - 0 1", "g3c7", 175},
    {"r4k2/p2P2pp/8/1pb5/1Nn1P1n1/5Q2/PPP4P/R3K1NR w KQ - 0 1", "d7d8q", 0},
    {"5k2/p2P2pp/1b6/1p6/1Nn1P1n1/8/PPP4P/R2QK1NR w KQ - 0 1", "d7d8q", -625},
};

// The legal capture with the highest ordering key (the last one among equals), or 0.
static Move BestCapture(const Position& p) {
    // The list may hold captures that leave the own king in check. Legality is tested only for the
    // move just picked, so moves ranked below the answer are not tested at all.
    MoveEntry list[MAX_MOVES];
    MoveEntry* end = GenerateCaptures(p, list);
    while (end > list) {
        // The loop relies on PickBestCapture taking its pick off the list by lowering end. An
        // illegal pick is thereby dropped and the next best comes up; if end stayed put, the same
        // illegal move would return forever.
        const Move m = PickBestCapture(list, end);
        if (!MoveIsIllegal(p, m)) return m;
    }
    // Reached both when there are no captures and when every one of them is illegal, so callers
    // must check for 0 before using the move.
    return 0;
}

// Prints the expected score, See of the case's move and See of the best capture of each case.
void TestSee(SearchThread& ctx) {
    int number = 1;
    for (const SeeCase& c : SEE_CASES) {
        ParseFenForExchangeTest(ctx, c.fen);
        // Taken after the parse, so that p refers to the record holding this case. The reference
        // is good for this round only, since the next parse sets up another position.
        const Position& p = *ctx.current;
        Move m = TextToMove(p, c.move);
        Move best = BestCapture(p);
        char bestText[6] = "0000";
        if (best) MoveToText(bestText, best, p.blackToMove);
        // Nothing is compared or counted here: a case passes when the reader finds "Score" equal
        // to "SEE move". "SEE best" may differ from both, because it often belongs to another
        // capture.
        Out("\nTestCase %2i                      ", number++);
        Out("Score:          %5i\n", int(c.score));
        Out("Move:           %8s      ", c.move);
        Out("SEE move:       %8i\n", See(p, m));
        Out("Best:           %8s      ", bestText);
        // Without a legal capture there is no move to evaluate, so See is not called and the line
        // shows 0 next to "0000".
        Out("SEE best:       %8i\n", best ? See(p, best) : 0);
    }
}
