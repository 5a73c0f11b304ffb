// The position record, its stack, the derived piece sets and the node counter.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/squares.h"
#include "platform/platform.h"

// Piece codes; the colour of a piece follows from the stm plane.
enum : int { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

// Stored from the side to move's point of view (mirrored when Black moves).
struct Position {
    uint64_t stm;       // men of the side to move
    uint64_t typeBit0;  // piece code bit 0, both colours
    uint64_t typeBit1;  // piece code bit 1
    uint64_t typeBit2;  // piece code bit 2
    uint8_t castle;     // CASTLE_* bits
    uint8_t epFile;     // 0..7, NO_EP_FILE = none
    uint8_t rule50;
    uint8_t repeats;
    uint32_t blackToMove;
    uint64_t key;
    // PawnKey of the record, kept by the move makers like the key (the
    // evaluation's pawn table is found by it).
    uint64_t pawnKey;
    // Earlier records of this line below this one in its stack: the repetition
    // scan never reads further back, so it cannot run below the first record.
    // Written by NewGame, ParseFen (0) and the move makers (one more than p);
    // a record copied to where its history does not follow must get 0.
    uint32_t historyPlies;
};

constexpr int STACK_SIZE = 800;
// Records kept free above the game for the deepest search line (plies up to 128).
constexpr int SEARCH_RESERVE = 140;
constexpr int MAX_THREADS = 24;

// A game or search line: the first record up to `current` is the history.
struct PositionStack {
    Position positionStack[STACK_SIZE];
    Position* current;
};

// The last record a game may reach and still leave the reserve free above it.
constexpr int LAST_GAME_RECORD = STACK_SIZE - SEARCH_RESERVE - 1;

// True when one more move can be played on the game of st, to be searched from
// or to search for: the test before a move is typed, read or played on a game.
inline bool GameHasRoom(const PositionStack& st) { return st.current - st.positionStack < LAST_GAME_RECORD; }

inline uint64_t Occupancy(const Position& p) { return p.typeBit0 | p.typeBit1 | p.typeBit2; }
inline uint64_t Opponent(const Position& p) { return Occupancy(p) ^ p.stm; }
inline uint64_t Pawns(const Position& p) { return p.typeBit0 & ~p.typeBit1 & ~p.typeBit2; }
inline uint64_t Knights(const Position& p) { return p.typeBit1 & ~p.typeBit0 & ~p.typeBit2; }
inline uint64_t Bishops(const Position& p) { return p.typeBit0 & p.typeBit1; }
inline uint64_t Rooks(const Position& p) { return p.typeBit2 & ~p.typeBit0 & ~p.typeBit1; }
inline uint64_t Queens(const Position& p) { return p.typeBit0 & p.typeBit2; }
inline uint64_t Kings(const Position& p) { return p.typeBit1 & p.typeBit2; }
inline uint64_t RookLiners(const Position& p) { return p.typeBit2 & (p.typeBit0 | ~p.typeBit1); }
inline uint64_t BishopLiners(const Position& p) { return p.typeBit0 & (p.typeBit1 | p.typeBit2); }
inline int PieceAt(const Position& p, int sq) {
    return int((p.typeBit0 >> sq) & 1) | int(((p.typeBit1 >> sq) & 1) << 1) |
           int(((p.typeBit2 >> sq) & 1) << 2);
}

inline int Lsb(uint64_t b) { return __builtin_ctzll(b); }
inline int PopCount(uint64_t b) { return __builtin_popcountll(b); }

// A set of squares as the other side sees it: the ranks mirrored, one byte a rank.
inline uint64_t TurnSet(uint64_t squares) { return __builtin_bswap64(squares); }

// Writes the planes of a board as its side to move sees it (its men, the three
// type bits) into q as the other side sees them: ranks mirrored, sides swapped.
inline void TurnPlanes(Position& q, uint64_t stm, uint64_t b0, uint64_t b1, uint64_t b2) {
    q.stm = TurnSet((b0 | b1 | b2) ^ stm);
    q.typeBit0 = TurnSet(b0);
    q.typeBit1 = TurnSet(b1);
    q.typeBit2 = TurnSet(b2);
}

// Toggles the type planes of a piece code on the given squares.
inline void TogglePiece(uint64_t& b0, uint64_t& b1, uint64_t& b2, int piece, uint64_t squares) {
    if (piece & 1) b0 ^= squares;
    if (piece & 2) b1 ^= squares;
    if (piece & 4) b2 ^= squares;
}

// Moves a castling's king and rook (each given by its from and to squares)
// in the side's plane and the type planes.
inline void ToggleCastling(uint64_t& stm, uint64_t& b0, uint64_t& b1, uint64_t& b2, uint64_t king,
                           uint64_t rook) {
    stm ^= king | rook;
    TogglePiece(b0, b1, b2, KING, king);
    TogglePiece(b0, b1, b2, ROOK, rook);
}

// Turns the record to the other side's point of view, in place.
void FlipBoard(Position& p);

// True when p is a record the move makers may be given: every occupied square
// holds a piece code and the side to move's men are among them, each side has
// one king, the key is the full key, the en-passant file is a file or
// NO_EP_FILE and no castling bit lies outside CASTLE_ALL. The move makers and
// the FEN reader assert it, so debug builds check it on every ply they make
// (the move makers allow the key offset the console's "inv" leaves).
bool PositionIsSound(const Position& p);

// Clears the stack, writes the start position into the first record, sets the
// search age to 0 and returns the first record (callers store it as current).
Position* NewGame(PositionStack& st);

// Searches since the last new game; written by NewGame, Think and the console.
extern uint8_t searchAge;

// Made moves and null moves. Each thread counts on its own cache line so that
// many search threads never contend (the thread slot is 0 for the main
// thread, i for helper i); NodeCount sums the slots.
struct alignas(64) NodeSlot {
    std::atomic<uint64_t> n;
};
extern NodeSlot nodeSlots[MAX_THREADS + 1];
inline void CountNode() {
    std::atomic<uint64_t>& s = nodeSlots[ThreadSlot()].n;
    s.store(s.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
uint64_t NodeCount();
void ResetNodeCount();

// Fills the attack and key tables; idempotent, called once at start-up.
void InitBoard();
