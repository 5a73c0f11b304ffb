// The evaluation's weights, each named once: the engine's evaluation and the
// tests' plain copy of it read the same numbers.
#pragma once

// Weights in centipawns for the evaluated side (tables of them in eval/tables.h).

// Material.
constexpr int PAWN_VALUE = 100;
constexpr int KNIGHT_VALUE = 300;
constexpr int BISHOP_VALUE = 325;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 975;
constexpr int QUEEN_ON_SEVENTH_VALUE = 990;  // on the seventh rank, the enemy king on the eighth
constexpr int TEMPO = 10;                    // the side to move's bonus

// Pawn structure.
constexpr int ISOLATED_PAWN = -10;
constexpr int DOUBLED_PAWN = -10;   // times the pawns of the file from this one forward
constexpr int BACKWARD_PAWN = -10;  // per backward pawn
constexpr int DISPERSION = -1;      // per edge between a file with own pawns and one without
constexpr int ISLAND_WEIGHT = 3;    // distortion: |ISLAND_WEIGHT * islands^2 - pawns|, subtracted

// King shelter and pressure on the enemy king (attack weights index KING_SAFETY).
constexpr int SHIELD_CLOSE = 8;   // per pawn on the rank in front of the king
constexpr int SHIELD_FAR = 4;     // per pawn two ranks in front
constexpr int PAWN_ATTACK = 5;    // attack weight per pawn near the enemy king
constexpr int KNIGHT_ATTACK = 2;  // per attacked square of the enemy king zone
constexpr int BISHOP_ATTACK = 2;
constexpr int ROOK_ATTACK = 3;
constexpr int QUEEN_ATTACK = 4;
constexpr int KING_SAFETY_MIN_PIECES = 5;  // king safety counts with at least this many pieces

// Passed pawns with few men left.
constexpr int FEW_MEN = 16;       // men on the board at most
constexpr int KING_SUPPORT = 15;  // a passed pawn in the own king's zone

// Minor pieces.
constexpr int KNIGHT_TRAPPED = -20;
constexpr int BISHOP_TRAPPED = -100;
constexpr int OPEN_DIAGONAL = 15;  // bishop on a long diagonal free of pawns
constexpr int BISHOP_OUTPOST = 15;
constexpr int BISHOP_PAIR = 30;             // a pair on both colours
constexpr int COLOR_WEAKNESS = 3;           // lone bishop: per own pawn on its colour, less the others
constexpr int OUTPOST_MIN_ENEMY_PAWNS = 5;  // outposts count against at least this many pawns

// Rooks.
constexpr int ROOK_TRAPPED = -30;  // shut in by its own uncastled king
constexpr int ROOK_OUTPOST = 15;
constexpr int OPEN_FILE = 10;
constexpr int SEMIOPEN_FILE = 5;
constexpr int SEVENTH_RANK = 20;  // the enemy king on the eighth
constexpr int TARRASCH = -25;     // per own passed pawn below the rook on its file

// Mobility: safe target squares (not own men, not hit by enemy pawns).
// Knights and bishops: the weight per square plus the offset.
constexpr int KNIGHT_MOBILITY = 4;
constexpr int KNIGHT_MOBILITY_OFFSET = -16;
constexpr int BISHOP_MOBILITY = 3;
constexpr int BISHOP_MOBILITY_OFFSET = -21;
// Rooks and queens: the weight times (squares - centre), the endgame weight
// with at most ENDGAME_PIECES pieces.
constexpr int ENDGAME_PIECES = 5;
constexpr int ROOK_MOBILITY_CENTRE = 7;
constexpr int ROOK_MOBILITY = 2;
constexpr int ROOK_MOBILITY_ENDGAME = 4;
constexpr int QUEEN_MOBILITY_CENTRE = 14;
constexpr int QUEEN_MOBILITY = 1;
constexpr int QUEEN_MOBILITY_ENDGAME = 2;

// The king tables are blended by the pieces left out of this many.
constexpr int TAPER_PIECES = 14;
constexpr int TAPER_SHIFT = 4;  // the blend is divided by 16
