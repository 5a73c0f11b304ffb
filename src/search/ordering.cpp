// Killers, history, the quiet-move selection steps and the exchange evaluation.
#include <cassert>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/makemove.h"
#include "search/searchcore.h"

// All killers of the context set to none.
void ClearKillers(SearchThread& ctx) { memset(ctx.killers, 0, sizeof ctx.killers); }

// All history counters of the context set to 0.
void ClearHistory(SearchThread& ctx) {
    memset(ctx.history, 0, sizeof ctx.history);
    ctx.historyWrites[0]++;
    ctx.historyWrites[1]++;
}

// Shifts killer 0 into killer 1 unless m already is killer 0.
void UpdateKiller(SearchThread& ctx, int ply, Move m) {
    Move* k = ctx.killers[ply];
    if (k[0] == m) return;
    k[1] = k[0];
    k[0] = m;
}

// Adds depth squared to the counter of m for the side to move (wrapping).
void UpdateHistory(SearchThread& ctx, int depth, Move m) {
    const int colour = int(ctx.current->blackToMove & 1);
    uint16_t& h = ctx.history[colour][MoveFrom(m) & 63][MoveTo(m) & 63];
    h = uint16_t(h + depth * depth);
    ctx.historyWrites[colour]++;
}

// Brings a killer of the ply to cur (from below it); true when cur now holds one.
bool PickKiller(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first) {
    if (cur == first) return false;
    const Move k0 = ctx.killers[ply][0], k1 = ctx.killers[ply][1];
    if (cur->move == k0 || cur->move == k1) return true;
    for (MoveEntry* e = cur - 1; e >= first; e--) {
        if (e->move == k0 || e->move == k1) {
            std::swap(*e, *cur);
            return true;
        }
    }
    return false;
}

// Brings the move with the greatest history counter at or below cur to cur;
// of equal counters the one nearest to cur stays.
void PickHistory(const SearchThread& ctx, MoveEntry* cur, MoveEntry* first) {
    if (cur == first) return;
    int best = HistoryOf(ctx, cur->move);
    for (MoveEntry* e = cur - 1; e >= first; e--) {
        const int h = HistoryOf(ctx, e->move);
        if (h > best) {
            std::swap(*e, *cur);
            best = h;
        }
    }
}

// The history counters of the side to move into the info of [first, last].
static void ReadHistory(const SearchThread& ctx, MoveEntry* first, MoveEntry* last) {
    const uint16_t(*h)[64] = ctx.history[ctx.current->blackToMove & 1];
    for (MoveEntry* e = first; e <= last; e++) e->info = h[MoveFrom(e->move) & 63][MoveTo(e->move) & 63];
}

// ReadHistory when the side's counters changed since q read them; true when it read.
static bool RefreshHistory(const SearchThread& ctx, MoveEntry* first, MoveEntry* last, QuietPicker& q) {
    const uint32_t writes = ctx.historyWrites[ctx.current->blackToMove & 1];
    if (writes == q.historySeen) return false;
    ReadHistory(ctx, first, last);
    q.historySeen = writes;
    return true;
}

void StartQuietPick(const SearchThread& ctx, int ply, MoveEntry* first, MoveEntry* end, QuietPicker& q) {
    const Move k0 = ctx.killers[ply][0], k1 = ctx.killers[ply][1];
    q.killersLeft = 0;
    for (MoveEntry* e = first; e < end; e++) q.killersLeft += e->move == k0 || e->move == k1;
    if (end > first) ReadHistory(ctx, first, end - 1);
    q.historySeen = ctx.historyWrites[ctx.current->blackToMove & 1];
    q.next = q.afterNext = 0;
    q.allZero = false;
    q.listed = false;
    q.plain = false;
}

// The move the next pick brings to cur - 1 when the counters stay as they
// are: the nearest killer while killers are left, else the nearest of the
// greatest keys (read again first when the counters changed).
static Move NextQuiet(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first, QuietPicker& q) {
    if (cur == first) return 0;
    if (q.killersLeft) {
        const Move k0 = ctx.killers[ply][0], k1 = ctx.killers[ply][1];
        for (const MoveEntry* e = cur - 1; e >= first; e--)
            if (e->move == k0 || e->move == k1) return e->move;
    }
    if (RefreshHistory(ctx, first, cur - 1, q)) q.listed = false;
    const MoveEntry* at = cur - 1;
    for (const MoveEntry* e = cur - 2; e >= first; e--)
        if (e->info > at->info) at = e;
    return at->move;
}

// The positions, from first up, of the entries in [first, cur] whose key is
// not 0: the only ones a history pick's scan can move.
static void ListKeyed(const MoveEntry* cur, const MoveEntry* first, QuietPicker& q) {
    int n = 0;
    for (int i = 0; i <= int(cur - first); i++) {
        q.keyed[n] = uint8_t(i);
        n += first[i].info != 0;
    }
    q.keyedCount = n;
    q.listed = true;
}

// PickKiller, else PickHistory, on the keys in info. The moves at or below
// cur are those StartQuietPick saw, less the ones picked above cur.
void PickQuietScan(const SearchThread& ctx, int ply, MoveEntry* cur, MoveEntry* first, QuietPicker& q) {
    if (q.killersLeft && PickKiller(ctx, ply, cur, first)) {
        q.killersLeft--;
        q.listed = false;
        q.next = NextQuiet(ctx, ply, cur, first, q);
        return;
    }
    q.next = 0;
    if (cur == first) return;
    if (RefreshHistory(ctx, first, cur, q)) q.allZero = q.listed = false;
    // As PickHistory: of equal counters the one nearest to cur stays. Each
    // entry passed keeps its key from here on (a swap leaves the old best
    // there), so the nearest greatest of them is the next pick. The entry at
    // cur is held aside and every entry passed is written back, swapped or
    // not, so that the scan has no branch to mispredict at each new best.
    MoveEntry top = *cur;
    int runner = -1;
    MoveEntry* runnerAt = cur;
    if (cur - first < int(sizeof q.keyed)) {
        // An entry whose key is 0 is never greater than the one held, so the
        // scan passes over the listed entries alone. It moves the held entry
        // to the first greater one (the nearest listed, when the held key is
        // 0), each greater one to the next, and the last to cur: the entry
        // that leaves the list is cur's or, when cur's key is 0, the first's.
        if (!q.listed) ListKeyed(cur, first, q);
        int n = q.keyedCount;
        if (!n) {
            q.next = (cur - 1)->move;
            q.plain = !q.killersLeft;
            return;
        }
        for (int j = n - 1 - (first + q.keyed[n - 1] == cur); j >= 0; j--) {
            MoveEntry* e = first + q.keyed[j];
            const MoveEntry x = *e;
            const bool greater = x.info > top.info;
            const int kept = greater ? top.info : x.info;
            *e = greater ? top : x;
            top = greater ? x : top;
            runnerAt = kept > runner ? e : runnerAt;
            runner = kept > runner ? kept : runner;
        }
        *cur = top;
        q.keyedCount = --n;
        q.plain = !n && !q.killersLeft;
        // With no key left but 0s the next pick keeps the order.
        q.next = n ? runnerAt->move : (cur - 1)->move;
        return;
    }
    if (q.allZero) {
        q.next = (cur - 1)->move;
        return;
    }
    // The keyed scan's step over every entry, written out again: the two
    // loops through one helper made the search measurably slower.
    for (MoveEntry* e = cur - 1; e >= first; e--) {
        const MoveEntry x = *e;
        const bool greater = x.info > top.info;
        const int kept = greater ? top.info : x.info;
        *e = greater ? top : x;
        top = greater ? x : top;
        runnerAt = kept > runner ? e : runnerAt;
        runner = kept > runner ? kept : runner;
    }
    *cur = top;
    q.next = runnerAt->move;
    q.allZero = top.info == 0;
    q.plain = q.allZero && !q.killersLeft;
}

// Material balance of the exchange m starts on its to-square, for the mover.
// The exchange is played on bitboards in the mover's orientation: side 0 is
// the mover (its pawns attack upwards), side 1 the opponent. Choosing the
// lowest square of several equal attackers is done in the view of the side
// that captures, as if the board were turned for it.
int See(const Position& pos, Move m) {
    const Position* p = &pos;
    const int kind = MoveKind(m), from = MoveFrom(m), to = MoveTo(m);

    // 1. The first gain.
    int first;
    if ((p->epFile != NO_EP_FILE && to == EpSquare(p->epFile)) || kind == KIND_PROMOTION)
        first = SEE_VALUE[PAWN];
    else
        first = SEE_VALUE[PieceAt(*p, to)];
    if (first == SEE_VALUE[KING]) return SEE_VALUE[KING];

    // 2. The position after the move: the men of both colours and the
    // occupancy. The man on the to-square never attacks it, so neither the
    // victim nor the man placed there is taken off or put on, and the piece
    // sets stay the position's (the moved man is gone from its side's set).
    const uint64_t pawns = Pawns(*p), knights = Knights(*p), bishops = Bishops(*p), queens = Queens(*p),
                   kings = Kings(*p);
    uint64_t rooks = Rooks(*p);
    uint64_t side[2] = {p->stm & ~Bit(from), Opponent(*p)};
    const int mover = PieceAt(*p, from);
    const int placed = (kind == KIND_PROMOTION || kind == KIND_CAPTURE_PROMOTION) ? MovePromo(m) : mover;
    if (kind == KIND_EN_PASSANT) {
        side[1] &= ~Bit(to - 8);
    } else if (kind == KIND_SHORT_CASTLE || kind == KIND_LONG_CASTLE) {
        const uint64_t rookMove = kind == KIND_SHORT_CASTLE ? SHORT_CASTLE_ROOK : LONG_CASTLE_ROOK;
        rooks ^= rookMove;
        side[0] ^= rookMove;
    }
    uint64_t occ = side[0] | side[1];
    int onSquare = SEE_VALUE[placed >= PAWN && placed <= KING ? placed : 0];

    // 3. Alternate captures with the least valuable attacker.
    int gain[40];
    int n = 0;
    gain[n++] = first;
    int s = 1;
    while (n < 40) {
        const uint64_t mine = side[s] & occ;
        const uint64_t pawnFrom = PawnAttackersFrom(s == 0 ? Side::OWN : Side::OPPONENT, to);
        uint64_t set;
        int code;
        // The slider tables are large and often miss the cache: both lines
        // are looked up at once, so that the misses overlap, each only when
        // the side has a man that moves along it, and once for the queen too.
        if ((set = pawnFrom & pawns & mine)) {
            code = PAWN;
        } else if ((set = knightAttacks[to] & knights & mine)) {
            code = KNIGHT;
        } else {
            const uint64_t diagonals = (bishops | queens) & mine ? BishopAttacks(to, occ) : 0;
            const uint64_t lines = (rooks | queens) & mine ? RookAttacks(to, occ) : 0;
            if ((set = diagonals & bishops & mine)) {
                code = BISHOP;
            } else if ((set = lines & rooks & mine)) {
                code = ROOK;
            } else if ((set = (diagonals | lines) & queens & mine)) {
                code = QUEEN;
            } else if ((set = kingAttacks[to] & kings & mine)) {
                code = KING;
            } else {
                break;
            }
        }
        gain[n++] = onSquare;
        if (onSquare == SEE_VALUE[KING]) break;
        const int sq = s == 0 ? Lsb(set) : TurnSquare(Lsb(TurnSet(set)));
        occ &= ~Bit(sq);
        onSquare = SEE_VALUE[code];
        s ^= 1;
    }

    // 4. Each side may decline to recapture.
    int v = 0;
    for (int i = n - 1; i >= 1; i--) v = gain[i] - v > 0 ? gain[i] - v : 0;
    return first - v;
}

// True when m gives up more material than it can win back.
bool IsLosingCapture(const Position& p, Move m) {
    const int to = MoveTo(m), mover = SEE_VALUE[PieceAt(p, MoveFrom(m))];
    if (SEE_VALUE[PieceAt(p, to)] >= mover) return false;
    // A plain move or capture onto a square an enemy pawn or knight guards:
    // See's first answer takes with the least of them, so See is at most
    // first - mover + that man, and below 0 without the exchange played out
    // when that bound is.
    const int piece = MoveKind(m) & ~KIND_CAPTURE;
    if (unsigned(piece - PAWN) <= unsigned(KING - PAWN)) {
        const uint64_t opp = Opponent(p);
        const int guard = PawnAttackersFrom(Side::OPPONENT, to) & Pawns(p) & opp ? SEE_VALUE[PAWN]
                          : knightAttacks[to] & Knights(p) & opp                 ? SEE_VALUE[KNIGHT]
                                                                                 : 0;
        const int first =
            p.epFile != NO_EP_FILE && to == EpSquare(p.epFile) ? SEE_VALUE[PAWN] : SEE_VALUE[PieceAt(p, to)];
        if (guard && first - mover + guard < 0) {
            assert(See(p, m) < 0);
            return true;
        }
    }
    return See(p, m) < 0;
}
