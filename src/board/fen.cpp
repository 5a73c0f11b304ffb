#include "board/fen.h"

#include <cassert>
#include <cstring>

#include "board/keys.h"
#include "board/makemove.h"
#include "platform/platform.h"

static const char LETTERS[] = " pnbrqk  PNBRQK";

// Reads the board field into the planes of p (White's view, stm = White); 0 on a bad field.
static int ReadBoard(Position& p, const char* c) {
    for (int rank = 7; rank >= 0; rank--) {
        int file = 0;
        while (file < 8) {
            char ch = *c;
            if (ch == 0 || ch == '/') return 0;
            c++;
            if (ch >= '1' && ch <= '8') {
                // A run past the h-file would spill onto the next rank.
                if (file + (ch - '0') > 8) return 0;
                file += ch - '0';
                continue;
            }
            const char* at = std::strchr("PNBRQKpnbrqk", ch);
            if (!at) return 0;
            int piece = int(at - "PNBRQKpnbrqk") % 6 + 1;
            uint64_t bit = Bit(rank * 8 + file);
            if (piece & 1) p.typeBit0 |= bit;
            if (piece & 2) p.typeBit1 |= bit;
            if (piece & 4) p.typeBit2 |= bit;
            if (at - "PNBRQKpnbrqk" < 6) p.stm |= bit;
            file++;
        }
        while (*c && *c != '/') c++;
        if (rank > 0) {
            if (*c != '/') return 0;
            c++;
        }
    }
    return 1;
}

// 1 when the material of one side can stand on a board the engine plays on.
static int SideIsSound(const Position& p, uint64_t side) {
    return PopCount(Kings(p) & side) == 1 && PopCount(side) <= 16 && PopCount(Pawns(p) & side) <= 8;
}

// Reads the halfmove clock field (modulo 256); 0 for a negative value.
static int ReadClock(const char* c, uint8_t& clock) {
    unsigned v = 0;
    if (*c == '-') {
        for (c++; *c >= '0' && *c <= '9'; c++)
            if (*c != '0') return 0;
    }
    for (; *c >= '0' && *c <= '9'; c++) v = (v * 10 + unsigned(*c - '0')) & 0xFF;
    clock = uint8_t(v);
    return 1;
}

// Reads the position fields of a FEN text into p; 0 when the text is rejected.
static int ReadPosition(Position& p, const char* fen, bool allowOpponentInCheck = false) {
    char buf[216];
    size_t len = strnlen(fen, sizeof buf);
    if (len >= sizeof buf) return 0;
    std::memcpy(buf, fen, len + 1);

    // 1. Fields, split at blanks.
    char* field[6] = {};
    int n = 0;
    for (char* c = buf; n < 6;) {
        while (*c == ' ') c++;
        if (!*c) break;
        field[n++] = c;
        while (*c && *c != ' ') c++;
        if (!*c) break;
        *c++ = 0;
    }
    if (n < 4) return 0;

    // 2. Side to move.
    uint32_t black;
    if (!std::strcmp(field[1], "w"))
        black = 0;
    else if (!std::strcmp(field[1], "b"))
        black = 1;
    else
        return 0;

    // 3. Board, as White sees it.
    p = Position{};
    if (!ReadBoard(p, field[0])) return 0;
    uint64_t white = p.stm, blackMen = Occupancy(p) ^ p.stm;
    if (!SideIsSound(p, white) || !SideIsSound(p, blackMen)) return 0;
    if (Pawns(p) & (RANK_1 | RANK_8)) return 0;

    // 4. Castling, keeping only rights whose king and rook stand on their squares.
    if (std::strcmp(field[2], "-")) {
        for (const char* c = field[2]; *c; c++) {
            const char* at = std::strchr("QKqk", *c);
            if (!at) return 0;
            static const uint8_t RIGHT[4] = {CASTLE_OWN_LONG, CASTLE_OWN_SHORT, CASTLE_OPP_LONG,
                                             CASTLE_OPP_SHORT};
            p.castle |= RIGHT[at - "QKqk"];
        }
    }
    uint64_t kings = Kings(p), rooks = Rooks(p);
    if (!(kings & white & Bit(E1))) p.castle &= ~CASTLE_OWN;
    if (!(rooks & white & Bit(A1))) p.castle &= ~CASTLE_OWN_LONG;
    if (!(rooks & white & Bit(H1))) p.castle &= ~CASTLE_OWN_SHORT;
    if (!(kings & blackMen & Bit(E8))) p.castle &= ~CASTLE_OPP;
    if (!(rooks & blackMen & Bit(A8))) p.castle &= ~CASTLE_OPP_LONG;
    if (!(rooks & blackMen & Bit(H8))) p.castle &= ~CASTLE_OPP_SHORT;

    // 5. Halfmove clock.
    if (n > 4 && !ReadClock(field[4], p.rule50)) return 0;

    // 6. The side to move's view.
    if (black) FlipBoard(p);

    // 7. En passant. A field that some pawn could use must name a pawn that
    //    has just passed an empty square; one that no pawn can use stays as it is.
    p.epFile = NO_EP_FILE;
    if (std::strcmp(field[3], "-")) {
        const char* ep = field[3];
        if (ep[0] < 'a' || ep[0] > 'h' || ep[1] != (black ? '3' : '6')) return 0;
        int f = ep[0] - 'a';
        if ((epCapturers[f] & Pawns(p) & p.stm) &&
            (!(Pawns(p) & Opponent(p) & Bit(EpSquare(f) - 8)) || (Occupancy(p) & Bit(EpSquare(f)))))
            return 0;
        p.epFile = uint8_t(f);
    }

    // 8. The side that has just moved cannot be in check.
    Position other = p;
    FlipBoard(other);
    if (Checkers(other) && !allowOpponentInCheck) return 0;

    p.key = FullKey(p);
    p.pawnKey = PawnKey(p);
    return 1;
}

int ParseFen(PositionStack& st, const char* fen, const char* moves) {
    if (!fen) return 0;
    Position first;
    if (!ReadPosition(first, fen)) return 0;

    // 1. The record goes where the game stands, unless that leaves no room above.
    int base = int(st.current - st.positionStack);
    if (base > LAST_GAME_RECORD) base = 0;
    if (!moves || !*moves) {
        st.positionStack[base] = first;
        st.current = st.positionStack + base;
        assert(PositionIsSound(*st.current));
        return 1;
    }

    // 2. Play the list on a scratch line; an irreversible move restarts the
    //    line at the first record of the stack, so long lists never fill it.
    Position line[STACK_SIZE];
    line[0] = first;
    int j = 0;
    for (const char* c = moves; *c;) {
        while (*c == ' ') c++;
        if (!*c) break;
        const char* start = c;
        while (*c && *c != ' ') c++;
        size_t len = size_t(c - start);
        if (len < 4 || len > 5 || (len == 5 && !std::strchr("nbrq", start[4]))) return 0;
        char text[6] = {};
        std::memcpy(text, start, len);
        Move m = TextToMove(line[j], text);
        if (!IsLegalMove(line[j], m)) return 0;
        MakeMove(&line[j], m);
        j++;
        if (line[j].rule50 == 0) {
            line[0] = line[j];
            line[0].historyPlies = 0;
            j = 0;
            base = 0;
        } else if (base + j > LAST_GAME_RECORD) {
            return 0;
        }
    }
    std::memcpy(st.positionStack + base, line, sizeof(Position) * size_t(j + 1));
    st.current = st.positionStack + base + j;
    st.current->key = FullKey(*st.current);
    st.current->pawnKey = PawnKey(*st.current);
    assert(PositionIsSound(*st.current));
    return 1;
}

int WriteFen(const Position& position, char* buf) {
    Position p = position;
    if (p.blackToMove) FlipBoard(p);
    char* out = buf;
    for (int rank = 7; rank >= 0; rank--) {
        int run = 0;
        for (int file = 0; file < 8; file++) {
            int sq = rank * 8 + file;
            int piece = PieceAt(p, sq);
            if (!piece) {
                run++;
                continue;
            }
            if (run) *out++ = char('0' + run), run = 0;
            *out++ = LETTERS[piece + ((p.stm >> sq) & 1) * 8];
        }
        if (run) *out++ = char('0' + run);
        *out++ = '/';
    }
    out[-1] = ' ';
    *out++ = position.blackToMove ? 'b' : 'w';
    *out++ = ' ';
    if (!p.castle) *out++ = '-';
    if (p.castle & CASTLE_OWN_SHORT) *out++ = 'K';
    if (p.castle & CASTLE_OWN_LONG) *out++ = 'Q';
    if (p.castle & CASTLE_OPP_SHORT) *out++ = 'k';
    if (p.castle & CASTLE_OPP_LONG) *out++ = 'q';
    *out++ = ' ';
    if (p.epFile == NO_EP_FILE) {
        *out++ = '-';
    } else {
        *out++ = char('a' + p.epFile);
        *out++ = position.blackToMove ? '3' : '6';
    }
    *out++ = ' ';
    *out = 0;
    return 1;
}

// Copies text to out and returns its end; stpcpy is missing from some C libraries.
static char* CopyText(char* out, const char* text) {
    while (*text) *out++ = *text++;
    *out = 0;
    return out;
}

void PrintBoard(const Position& position) {
    Position p = position;
    if (p.blackToMove) FlipBoard(p);
    static const char BORDER[] = "  +---+---+---+---+---+---+---+---+\n";
    char grid[2 + 36 + 8 * 72 + 1 + 35 + 1 + 1];
    char* out = grid;
    *out++ = '\n';
    *out++ = '\n';
    out = CopyText(out, BORDER);
    for (int rank = 7; rank >= 0; rank--) {
        *out++ = char('1' + rank);
        *out++ = ' ';
        *out++ = '|';
        for (int file = 0; file < 8; file++) {
            int sq = rank * 8 + file;
            *out++ = ' ';
            *out++ = LETTERS[PieceAt(p, sq) + ((p.stm >> sq) & 1) * 8];
            *out++ = ' ';
            *out++ = '|';
        }
        *out++ = '\n';
        out = CopyText(out, BORDER);
    }
    out = CopyText(out, "\n    A   B   C   D   E   F   G   H\n\n");
    Out("%s", grid);
}

int ParseFenForExchangeTest(PositionStack& st, const char* fen) {
    Position p;
    if (!fen || !ReadPosition(p, fen, true)) return 0;
    int base = int(st.current - st.positionStack);
    if (base > LAST_GAME_RECORD) base = 0;
    st.positionStack[base] = p;
    st.current = st.positionStack + base;
    assert(PositionIsSound(*st.current));
    return 1;
}
