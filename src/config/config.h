// Engine settings, loaded once from the INI file; the globals keep the key names.
#pragma once
#include <cstdint>

// Clock and time settings of the current search; times in centiseconds.
struct TimeControl {
    int32_t suddenDeath;
    int32_t moreTime;
    int32_t lessTime;
    int32_t fastGame;
    int32_t fastOpening;
    int32_t moveTime;
    int32_t movesToGo;
    int32_t increment;
    int32_t ownTime;
    int32_t opponentTime;
    int32_t allocatedTime;
    uint32_t start;   // NowMs at the start of the search
    int32_t elapsed;  // ms of the last search, written by Think
};

extern uint8_t MaxDepth;
extern uint8_t Thread;
extern int32_t PostThinking;
extern int32_t HashSize;          // MB as configured (shown in messages)
extern uint64_t HashSizeEntries;  // transposition-table entries
extern int32_t HashPawnSize;      // MB as configured
extern uint64_t HashPawnEntries;  // pawn-table records per thread
extern char BookFile[100];
extern int32_t Book;
extern int32_t RandBook;
extern int32_t Syzygy;
extern char dtzPath[256];
extern char wdlPath[256];
extern int32_t SyzygyMen;
extern TimeControl timeControl;

// Reads every setting from the file (defaults for a missing file or key) and
// prints the thread-count line.
void LoadSettings(const char* iniFile);

// Entry count, a power of two, for a table of megabytes (16 MiB below 4 MB).
uint64_t HashEntries(int64_t megabytes);
