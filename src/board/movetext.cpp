/*
 * Converts moves to and from coordinate text such as e7e8q. A move's squares are seen from the
 * side to move, so both directions turn the ranks for black. Reading rebuilds the move's kind from
 * the position without testing that the move can be played.
 */
#include "board/move.h"

void MoveToText(char out[6], Move m, uint32_t blackToMove) {
    int from = MoveFrom(m), to = MoveTo(m);
    // XOR with 7 mirrors the rank index: for black, a stored square 12 has rank index 1, which
    // becomes 6 and prints as e7.
    int flip = blackToMove ? 7 : 0;
    out[0] = char('a' + (from & 7));
    out[1] = char('1' + ((from >> 3) ^ flip));
    out[2] = char('a' + (to & 7));
    out[3] = char('1' + ((to >> 3) ^ flip));
    static const char PROMO[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
    // A code without a letter writes 0 here, which ends the text after four characters.
    out[4] = PROMO[MovePromo(m) & 7];
    out[5] = 0;
}

Move TextToMove(const Position& p, const char* text) {
    // A text under four characters, or one naming no square, is no move; the
    // fifth character is read only after four non-terminators.
    for (int i = 0; i < 4; i++)
        if (text[i] == 0) return 0;
    if (text[0] < 'a' || text[0] > 'h' || text[2] < 'a' || text[2] > 'h') return 0;
    if (text[1] < '1' || text[1] > '8' || text[3] < '1' || text[3] > '8') return 0;
    int from = (text[0] - 'a') + 8 * (text[1] - '1');
    int to = (text[2] - 'a') + 8 * (text[3] - '1');
    if (p.blackToMove) from = TurnSquare(from), to = TurnSquare(to);
    int promo = 0;
    switch (text[4]) {
        case 'n':
            promo = KNIGHT;
            break;
        case 'b':
            promo = BISHOP;
            break;
        case 'r':
            promo = ROOK;
            break;
        case 'q':
            promo = QUEEN;
            break;
    }
    // Starts from the piece's own code, which stays the kind of a plain move.
    int kind = PieceAt(p, from);
    if (kind == PAWN && to >= A8)
        kind = KIND_PROMOTION;
    else if (kind == PAWN && p.epFile != NO_EP_FILE && to == EpSquare(p.epFile) && (from & 7) != (to & 7))
        kind = KIND_EN_PASSANT;
    else if (kind == KING && to == from + 2)
        kind = KIND_SHORT_CASTLE;
    else if (kind == KING && to == from - 2)
        kind = KIND_LONG_CASTLE;
    if (kind != KIND_EN_PASSANT && (Occupancy(p) & Bit(to))) kind += KIND_CAPTURE;
    return MoveWord(kind, from, to, promo);
}
