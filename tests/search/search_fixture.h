// Shared set-up of the search tests: FEN positions on a search context, the
// settings a search reads, and the tables it needs.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/move.h"
#include "board/movegen.h"
#include "config/config.h"
#include "search/flags.h"
#include "search/search.h"
#include "search/searchcore.h"
#include "search/tt.h"

class SearchFixture : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        if (!tt) AllocateTT(1 << 16, 1);
        for (int i = 0; i <= MAX_THREADS; i++) {
            SearchThread& t = i ? helperThreads[i - 1] : mainThread;
            if (!t.evalCache.pawns) AllocatePawnTable(t.evalCache, 1 << 12, 1, false, i);
        }
    }

    void SetUp() override {
        saved = {MaxDepth, Thread, PostThinking, Syzygy, ProtocolMode.load()};
        MaxDepth = 6;
        Thread = 1;
        PostThinking = 0;
        Syzygy = 0;
        ProtocolMode.store(MODE_QUIET);  // no search lines in the test output
        StopSearch.store(false);
        SearchAborted.store(false);
        timeControl.start = 0;
        ClearTT(ttCount);
        ClearKillers(mainThread);
        ClearHistory(mainThread);
        ClearPawnTable(mainThread.evalCache);
        for (SearchThread& h : helperThreads) ClearPawnTable(h.evalCache);
    }

    void TearDown() override {
        MaxDepth = saved.maxDepth;
        Thread = saved.thread;
        PostThinking = saved.post;
        Syzygy = saved.syzygy;
        ProtocolMode.store(saved.mode);
        helperThreadCreate = StartThread;
    }

    // Starts a game from fen on the main context and returns its position.
    static Position& Set(const std::string& fen) {
        mainThread.current = NewGame(mainThread);
        EXPECT_EQ(ParseFen(mainThread, fen.c_str(), nullptr), 1) << fen;
        return *mainThread.current;
    }

    // The move of a coordinate text in the main context's position.
    static Move M(const char* text) { return TextToMove(*mainThread.current, text); }

    static std::string Text(Move m, uint32_t blackToMove) {
        char buf[6] = "0000";
        if (m) MoveToText(buf, m, blackToMove);
        return buf;
    }

    // True when m is one of the legal moves of p.
    static bool IsLegal(const Position& p, Move m) { return IsLegalMove(p, m); }

    struct Saved {
        uint8_t maxDepth, thread;
        int32_t post, syzygy;
        uint32_t mode;
    } saved{};
};
