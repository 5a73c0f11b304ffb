// WDL and DTZ probing: a capture search over table lookups, and the DTZ cache.
#include "board/makemove.h"
#include "board/movegen.h"
#include "tablebases/indextables.h"
#include "tablebases/tablebases.h"
#include "tablebases/tbinternal.h"

static constexpr uint64_t PAWN_EDGE_RANKS = RANK_1 | RANK_8;

// Where a position stands in a table: colour swap, square flip and stored side.
struct Orientation {
    int cmirror;
    int mirror;
    int side;
};

static Orientation orient(const Position& pos, uint64_t key, uint64_t recordKey, bool symmetric) {
    int black = pos.blackToMove ? 1 : 0;
    if (symmetric) return Orientation{black ? 8 : 0, black ? 56 : 0, 0};
    if (key != recordKey) return Orientation{8, 56, black ? 0 : 1};
    return Orientation{0, 0, black};
}

// Squares of the men listed in pieces[from..num-1], in true orientation XOR mirror.
// False when the board does not hold exactly these men.
static bool listSquares(const Position& pos, const uint8_t* pieces, int from, int num, int cmirror,
                        int mirror, uint8_t* squares) {
    int i = from;
    while (i < num) {
        int c = pieces[i];
        uint64_t b = piecesOfType(pos, (c ^ cmirror) >> 3, c & 7);
        if (!b) return false;
        for (; b; b &= b - 1) {
            if (i >= num || pieces[i] != c) return false;
            squares[i++] = uint8_t(Lsb(b) ^ mirror);
        }
    }
    return true;
}

// Makes a WDL record usable: the first prober sets it up under the mutex, the others
// see `ready` and use it without a lock.
static bool ensureReady(TbEntry* e, const Position& pos, uint64_t key) {
    uint8_t state = e->ready.load(std::memory_order_acquire);
    if (state == 1) return true;
    if (state == 2) return false;
    std::lock_guard<std::mutex> guard(tbMutex);
    state = e->ready.load(std::memory_order_acquire);
    if (state == 0) {
        char name[TB_NAME_SIZE];
        materialName(pos, key != e->key, name);
        state = initWdlTable(e, name) ? 1 : 2;
        e->ready.store(state, std::memory_order_release);
    }
    return state == 1;
}

// WDL table value of pos (-2..2); success 0 on failure.
static int wdlLookup(const Position& pos, int* success) {
    // 1. Bare kings are a draw.
    uint64_t key = materialKey(pos, 0);
    if (key == bareKingsKey()) return 0;

    // 2. The record, set up on first use.
    TbEntry* e = findTable(key);
    if (!e || e->num != PopCount(Occupancy(pos)) || !ensureReady(e, pos, key)) {
        *success = 0;
        return 0;
    }

    // 3. Orientation, square list and index.
    Orientation o = orient(pos, key, e->key, e->symmetric);
    uint8_t squares[6];
    const DecodeTable* d;
    uint64_t idx;
    if (!e->hasPawns) {
        const WdlPieceTable* t = static_cast<const WdlPieceTable*>(e);
        d = t->precomp[o.side];
        if (!d || !listSquares(pos, t->pieces[o.side], 0, t->num, o.cmirror, 0, squares)) {
            *success = 0;
            return 0;
        }
        idx = pieceIndex(t->num, t->encType, t->norm[o.side], squares, t->factor[o.side]);
    } else {
        const WdlPawnTable* t = static_cast<const WdlPawnTable*>(e);
        int lead = t->pawns[0];
        if ((Pawns(pos) & PAWN_EDGE_RANKS) ||
            !listSquares(pos, t->file[0].pieces[0], 0, lead, o.cmirror, o.mirror, squares)) {
            *success = 0;
            return 0;
        }
        int f = leadingPawnSlice(squares, lead);
        const WdlPawnSlice& sl = t->file[f];
        d = sl.precomp[o.side];
        if (!d || !listSquares(pos, sl.pieces[o.side], lead, t->num, o.cmirror, o.mirror, squares)) {
            *success = 0;
            return 0;
        }
        idx = pawnIndex(t->pawns, t->num, sl.norm[o.side], squares, sl.factor[o.side]);
    }

    // 4. The stored value.
    int v = decodeValue(d, idx);
    if (v < 0 || v > 4) {
        *success = 0;
        return 0;
    }
    return v - 2;
}

// Room for the captures and promotions of any position the board accepts.
typedef MoveEntry MoveList[MAX_MOVES];

static int wdlSearch(Position* pos, int alpha, int beta, int* success) {
    // 1. Captures and promotions first, best ordering key first.
    MoveList list;
    MoveEntry* end = GenerateCaptures(*pos, list);
    while (end > list) {
        Move m = PickBestCapture(list, end);
        if (MoveKind(m) == KIND_EN_PASSANT || MoveIsIllegal(*pos, m)) continue;
        Position* child = MakeMove(pos, m);
        int v = -wdlSearch(child, -beta, -alpha, success);
        if (*success == 0) return 0;
        if (v > alpha) {
            if (v >= beta) {
                *success = 2;
                return v;
            }
            alpha = v;
        }
    }

    // 2. The table's own value.
    int v = wdlLookup(*pos, success);
    if (*success == 0) return 0;
    if (v > alpha) {
        *success = 1;
        return v;
    }
    *success = alpha > 0 ? 2 : 1;
    return alpha;
}

// The best WDL value among the legal en-passant captures, -3 when there is none;
// counts the legal moves and the en-passant ones on the way.
static int enPassantBest(Position* pos, int* legal, int* epMoves, int* success) {
    MoveList list;
    MoveEntry* end = GenerateAll(*pos, list);
    int best = -3;
    *legal = *epMoves = 0;
    for (MoveEntry* m = end - 1; m >= list; m--) {
        if (MoveIsIllegal(*pos, m->move)) continue;
        ++*legal;
        if (MoveKind(m->move) != KIND_EN_PASSANT) continue;
        ++*epMoves;
        Position* child = MakeMove(pos, m->move);
        int w = -wdlSearch(child, -2, 2, success);
        if (*success == 0) return 0;
        if (w > best) best = w;
    }
    return best;
}

// The en-passant captures of a position, which the tables leave out.
struct EnPassant {
    int best;     // the best WDL value among the legal ones
    int legal;    // legal moves of the position
    int epMoves;  // legal en-passant captures among them
};

// The en-passant step of both probes, after the table gave v: false when en
// passant changes nothing, *result then the probe's answer (v, or 0 when a
// probe failed); else true with the captures in *ep.
static bool enPassantStep(Position* pos, int v, int* success, int* result, EnPassant* ep) {
    *result = v;
    if (pos->epFile == NO_EP_FILE) return false;
    *result = 0;
    if (*success == 0) return false;
    ep->best = enPassantBest(pos, &ep->legal, &ep->epMoves, success);
    if (*success == 0) return false;
    *result = v;
    return ep->best != -3;
}

int probeWdl(Position* pos, int* success) {
    // 1. The capture search.
    *success = 1;
    int v = wdlSearch(pos, -2, 2, success);

    // 2. En passant, which the tables leave out.
    int result;
    EnPassant ep;
    if (!enPassantStep(pos, v, success, &result, &ep)) return result;

    // 3. The better of the two, with a stalemate rescued only by en passant.
    if (ep.best >= v) return ep.best;
    if (v != 0) return v;
    if (ep.epMoves == ep.legal) return ep.best;
    return 0;
}

// DTZ value maps and flags, indexed by WDL value + 2.
static const int wdlToMap[5] = {1, 3, 0, 2, 0};
static const uint8_t dtzSideFlags[5] = {8, 0, 0, 0, 4};
static const int wdlToDtz[5] = {-1, -101, 0, 101, 1};

enum DtzLookup { DTZ_FOUND, DTZ_FAILED, DTZ_OTHER_SIDE };

// The cache slot of a material, moved to the front; loads it on a miss.
static DtzEntry* dtzCacheFind(const Position& pos, uint64_t key) {
    // 1. A hit moves to the front.
    for (int i = 0; i < DTZ_ENTRIES; i++) {
        if (!dtzCache[i].ptr && dtzCache[i].key1 == 0 && dtzCache[i].key2 == 0) break;  // never filled
        if (dtzCache[i].key1 == key || dtzCache[i].key2 == key) {
            DtzCacheSlot hit = dtzCache[i];
            for (int k = i; k > 0; k--) dtzCache[k] = dtzCache[k - 1];
            dtzCache[0] = hit;
            return hit.ptr;
        }
    }
    // 2. A miss evicts the least recently used slot and loads into the front.
    TbEntry* e = findTable(key);
    if (!e) return nullptr;
    int swap = key != e->key;
    char name[TB_NAME_SIZE];
    materialName(pos, swap, name);
    if (dtzCache[DTZ_ENTRIES - 1].ptr) freeDtzTable(dtzCache[DTZ_ENTRIES - 1].ptr);
    for (int k = DTZ_ENTRIES - 1; k > 0; k--) dtzCache[k] = dtzCache[k - 1];
    loadDtzTable(name, materialKey(pos, swap), materialKey(pos, 1 - swap));
    // 3. A failed load keeps its slot with no record.
    return dtzCache[0].ptr;
}

// Map value res of map number m; -1 outside the map.
static int mapValue(const uint8_t* map, const uint16_t* mapIdx, int m, int res, const uint8_t* fileEnd) {
    const uint8_t* at = map + mapIdx[m];
    if (at > fileEnd || res >= at[-1] || fileEnd - at <= res) return -1;
    return at[res];
}

// DTZ table value of pos with WDL value wdl (steps 1-8 of the lookup).
static DtzLookup dtzTableValue(const Position& pos, int wdl, int* value) {
    uint64_t key = materialKey(pos, 0);
    DtzEntry* t = dtzCacheFind(pos, key);
    if (!t || t->num != PopCount(Occupancy(pos))) return DTZ_FAILED;

    // 4. Orientation.
    Orientation o = orient(pos, key, t->key, t->symmetric);
    uint8_t squares[6];
    const DecodeTable* d;
    uint64_t idx;
    uint8_t flags;
    const uint8_t* map;
    const uint16_t* mapIdx;

    // 5. Square list and index, unless the other side to move is stored.
    if (!t->hasPawns) {
        const DtzPieceTable* p = static_cast<const DtzPieceTable*>(t);
        flags = p->flags;
        if (!t->symmetric && (flags & 1) != o.side) return DTZ_OTHER_SIDE;
        if (!listSquares(pos, p->pieces, 0, t->num, o.cmirror, 0, squares)) return DTZ_FAILED;
        idx = pieceIndex(t->num, p->encType, p->norm, squares, p->factor);
        d = p->precomp;
        map = p->map;
        mapIdx = p->mapIdx;
    } else {
        const DtzPawnTable* p = static_cast<const DtzPawnTable*>(t);
        int lead = p->pawns[0];
        if ((Pawns(pos) & PAWN_EDGE_RANKS) ||
            !listSquares(pos, p->file[0].pieces, 0, lead, o.cmirror, o.mirror, squares))
            return DTZ_FAILED;
        int f = leadingPawnSlice(squares, lead);
        if (!p->file[f].precomp) return DTZ_FAILED;
        flags = p->flags[f];
        if ((flags & 1) != o.side) return DTZ_OTHER_SIDE;
        if (!listSquares(pos, p->file[f].pieces, lead, t->num, o.cmirror, o.mirror, squares))
            return DTZ_FAILED;
        idx = pawnIndex(p->pawns, t->num, p->file[f].norm, squares, p->file[f].factor);
        d = p->file[f].precomp;
        map = p->map;
        mapIdx = p->mapIdx[f];
    }
    if (!d) return DTZ_FAILED;
    int res = decodeValue(d, idx);
    if (res < 0) return DTZ_FAILED;

    // 6. Through the value map.
    if (flags & 2) {
        res = mapValue(map, mapIdx, wdlToMap[wdl + 2], res, t->data.data + t->data.size);
        if (res < 0) return DTZ_FAILED;
    }
    // 7. Halved values.
    if (!(flags & dtzSideFlags[wdl + 2]) || (wdl & 1)) res *= 2;
    // 8. Plies, signed by the result.
    int dtz = res + 1;
    if (wdl & 1) dtz += 100;
    *value = wdl >= 0 ? dtz : -dtz;
    return DTZ_FOUND;
}

// probeDtz; nested is set inside the one-ply search, where the stored side is always at hand.
static int dtzProbe(Position* pos, int* success, bool nested) {
    int v = 0;
    MoveList list;

    // 1. The capture search gives the result.
    *success = 1;
    int wdl = wdlSearch(pos, -2, 2, success);

    do {
        // 2. Draws, and failures.
        if (wdl == 0 || *success == 0) {
            v = 0;
            break;
        }
        // 3. A capture reaches the result.
        if (*success == 2) {
            v = wdl == 2 ? 1 : 101;
            break;
        }
        // 4. A pawn move that keeps the win is a zeroing move.
        if (wdl > 0) {
            MoveEntry* end = GenerateAll(*pos, list);
            bool found = false;
            for (MoveEntry* m = end - 1; m >= list; m--) {
                int kind = MoveKind(m->move);
                if ((kind != KIND_PAWN && kind != KIND_PROMOTION) || MoveIsIllegal(*pos, m->move)) continue;
                Position* child = MakeMove(pos, m->move);
                int w = -wdlSearch(child, -2, 1 - wdl, success);
                if (*success == 0) {
                    v = 0;
                    found = true;
                    break;
                }
                if (w == wdl) {
                    v = wdl == 2 ? 1 : 101;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }

        // 5. The table.
        int value = 0;
        DtzLookup r = dtzTableValue(*pos, wdl, &value);
        if (r == DTZ_FOUND) {
            v = value;
            break;
        }
        if (r == DTZ_FAILED || nested) {
            // A nested probe never needs the other side: for a sound file it is stored.
            *success = 0;
            v = (wdl & 1) ? 101 : 1;
            if (wdl < 0) v = -v;
            break;
        }

        // 6. The other side to move is stored: one ply of search.
        *success = -1;
        if (wdl > 0) {
            int best = 65535;
            MoveEntry* end = GenerateQuiets(*pos, list);
            for (MoveEntry* m = end - 1; m >= list; m--) {
                if (MoveKind(m->move) == KIND_PAWN || MoveIsIllegal(*pos, m->move)) continue;
                Position* child = MakeMove(pos, m->move);
                int w = -dtzProbe(child, success, true);
                if (*success == 0) {
                    best = 0;
                    break;
                }
                if (w > 0 && w + 1 < best) best = w + 1;
            }
            v = *success == 0 ? 0 : best;
        } else {
            int best = -1;
            MoveEntry* end = GenerateAll(*pos, list);
            for (MoveEntry* m = end - 1; m >= list; m--) {
                int kind = MoveKind(m->move);
                if (MoveIsIllegal(*pos, m->move) || (kind >= 9 && kind <= 14) ||
                    kind == KIND_CAPTURE_PROMOTION)
                    continue;
                Position* child = MakeMove(pos, m->move);
                int w;
                if (child->rule50 == 0) {
                    if (wdl == -2) {
                        w = -1;
                    } else {
                        *success = 1;
                        w = wdlSearch(child, 1, 2, success) == 2 ? 0 : -101;
                    }
                } else {
                    w = -dtzProbe(child, success, true) - 1;
                }
                if (*success == 0) {
                    best = 0;
                    break;
                }
                if (w < best) best = w;
            }
            v = *success == 0 ? 0 : best;
        }
    } while (false);

    // 7. En passant, which the tables leave out.
    int result;
    EnPassant ep;
    if (!enPassantStep(pos, v, success, &result, &ep)) return result;
    int e = wdlToDtz[ep.best + 2];
    if (v < -100) {
        if (e >= 0) v = e;
    } else if (v < 0) {
        if (e >= 0 || e < -100) v = e;
    } else if (v > 100) {
        if (e > 0) v = e;
    } else if (v > 0) {
        if (e == 1) v = e;
    } else if (e >= 0 || ep.epMoves == ep.legal) {
        v = e;
    }
    return v;
}

int probeDtz(Position* pos, int* success) { return dtzProbe(pos, success, false); }
