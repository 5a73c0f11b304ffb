// Engine settings, loaded once from the INI file; the globals keep the key names.
#pragma once
#include <cstdint>

// The move time, own time and allotment of a clock that sets no limit (two
// hours, in centiseconds): the values at start-up, and a console move time of
// this value runs no timer.
constexpr int32_t NO_TIME_LIMIT = 720000;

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

// Each setting is read by LoadSettings; any other writer is named beside it (the
// bench sets some for its run and puts them back).
extern uint8_t MaxDepth;          // LoadSettings; the console's "sd", UCI "go depth", the bench
extern uint8_t Thread;            // LoadSettings; the console's "thread", the bench
extern int32_t PostThinking;      // LoadSettings; the bench
extern int32_t HashSize;          // MB (shown in messages); LoadSettings, the console's "memory"
extern uint64_t HashSizeEntries;  // transposition-table entries; with HashSize
extern int32_t HashPawnSize;      // MB; LoadSettings
extern uint64_t HashPawnEntries;  // pawn-table records per thread; LoadSettings
extern char BookFile[100];        // LoadSettings
extern int32_t Book;              // LoadSettings
extern int32_t RandBook;          // LoadSettings
extern int32_t Syzygy;            // LoadSettings; the bench
extern char dtzPath[256];         // LoadSettings
extern char wdlPath[256];         // LoadSettings
extern int32_t SyzygyMen;         // LoadSettings
// LoadSettings the settings, the command loops the clock, AllocateTime the
// allocation, Think the elapsed time.
extern TimeControl timeControl;

// Reads every setting from the file (defaults for a missing file or key) and
// prints the thread-count line.
void LoadSettings(const char* iniFile);

// Entry count, a power of two, for a table of megabytes (16 MiB below 4 MB).
uint64_t HashEntries(int64_t megabytes);
