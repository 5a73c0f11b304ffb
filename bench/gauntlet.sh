#!/bin/bash
# Strength of the speed work: a build from before it against the build after
# it, and each against Debian's gnuchess and glaurung, at 10+0.1 s through the
# shared match runner with the shared openings. Corvanite runs on one thread
# without its book; the peers on one thread with their own books off. Prints
# each pairing's score and Elo with its 95% margin, and the faults (illegal
# moves, time forfeits, hangs, crashes), which must all be 0.
#
# Usage: bench/gauntlet.sh OLD NEW [pairing ...]
#   OLD, NEW  the two corvanite binaries
#   pairing   new-old old-gnuchess new-gnuchess old-glaurung new-glaurung
#             (default: all five, in that order); "table" prints the results
#             of the logs already in OUT
# Environment: GAMES (200 per pairing), CONCURRENCY (6), TC (10+0.1),
#   OUT (folder for the logs, default a new folder under $TMPDIR or /tmp)
# Needs: python3, stockfish (the referee), gnuchess, glaurung.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/settings.sh"
[ $# -ge 2 ] || { sed -n '2,/^set /p' "$0" | sed '$d'; exit 2; }
OLD="$(realpath "$1")"
NEW="$(realpath "$2")"
shift 2
PAIRINGS=("$@")
[ ${#PAIRINGS[@]} -gt 0 ] || PAIRINGS=(new-old old-gnuchess new-gnuchess old-glaurung new-glaurung table)
SHARED="${CORV_SHARED_DIR:-$ROOT/../shared}"
MATCH="$SHARED/tools/match.py"
OPENINGS="$SHARED/tools/openings.epd"
GAMES="${GAMES:-200}"
CONCURRENCY="${CONCURRENCY:-6}"
TC="${TC:-10+0.1}"
OUT="${OUT:-$(mktemp -d)}"
mkdir -p "$OUT"
for f in "$OLD" "$NEW" /usr/games/gnuchess /usr/games/glaurung; do
    [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }
done
[ -f "$MATCH" ] || { echo "no match runner at $MATCH" >&2; exit 2; }

# One settings folder per side of a pairing, so that two corvanites never share one.
Settings() { BenchSettings "$1" 1 64; }  # folder

Engine() {  # side(a/b) name: the match.py arguments of one engine
    local s=$1
    case "$2" in
        old) Settings "$OUT/$pairing-$s"; echo "-$s $OLD --cwd-$s $OUT/$pairing-$s --name-$s old" ;;
        new) Settings "$OUT/$pairing-$s"; echo "-$s $NEW --cwd-$s $OUT/$pairing-$s --name-$s new" ;;
        gnuchess) echo "-$s /usr/games/gnuchess|--uci --option-$s OwnBook=false --option-$s Hash=64 --name-$s gnuchess" ;;
        glaurung) echo "-$s /usr/games/glaurung --option-$s Threads=1 --option-$s OwnBook=false --option-$s Hash=64 --name-$s glaurung" ;;
    esac
}

Table() {
    python3 - "$OUT" <<'PY'
import json, pathlib, sys
out = pathlib.Path(sys.argv[1])
print(f"{'pairing':<14} {'games':>5} {'+':>4} {'=':>4} {'-':>4} {'score':>7} {'Elo':>14} {'faults':>7} {'peer faults':>12}")
total = 0
for name in ["new-old", "old-gnuchess", "new-gnuchess", "old-glaurung", "new-glaurung"]:
    log = out / f"{name}.jsonl"
    if not log.exists():
        continue
    lines = [json.loads(l) for l in log.read_text().splitlines() if l.strip()]
    s = [l for l in lines if l.get("type") == "summary"]
    if not s:
        print(f"{name:<14} running, {len(lines)} games so far")
        continue
    s = s[-1]
    # Faults of corvanite (either build) apart from the peer's own.
    ours = {"A": s["engine_a"] in ("old", "new"), "B": s["engine_b"] in ("old", "new")}
    faults = sum(v for side, f in s["faults"].items() if ours[side] for v in f.values())
    peer = sum(v for side, f in s["faults"].items() if not ours[side] for v in f.values())
    total += faults
    if s["elo"] is None:
        elo = "+inf" if s["score_pct"] > 50 else "-inf"
    else:
        margin = "inf" if s["elo_95"] is None else f"{s['elo_95']:.0f}"
        elo = f"{s['elo']:+.0f} +- {margin}"
    print(f"{name:<14} {s['games']:>5} {s['wins']:>4} {s['draws']:>4} {s['losses']:>4} {s['score_pct']:>6.1f}% {elo:>14} {faults:>7} {peer:>12}")
print(f"corvanite's faults in all games (illegal moves, time forfeits, hangs, crashes): {total}")
PY
}

for pairing in "${PAIRINGS[@]}"; do
    [ "$pairing" = table ] && { Table; continue; }
    a=${pairing%-*} b=${pairing#*-}
    case "$a:$b" in new:old | old:gnuchess | new:gnuchess | old:glaurung | new:glaurung) ;;
        *) echo "unknown pairing $pairing" >&2; exit 2 ;;
    esac
    # The gnuchess command has an argument: split it after the word split.
    args=()
    for w in $(Engine a "$a") $(Engine b "$b"); do args+=("${w//|/ }"); done
    echo "== $pairing: $GAMES games at $TC, $CONCURRENCY at once"
    python3 "$MATCH" "${args[@]}" --tc "$TC" --games "$GAMES" --concurrency "$CONCURRENCY" \
        --openings "$OPENINGS" --log "$OUT/$pairing.jsonl" --debug-dir "$OUT/$pairing-debug" --quiet \
        2>"$OUT/$pairing.txt"
    cat "$OUT/$pairing.txt"
done
echo "logs in $OUT"
