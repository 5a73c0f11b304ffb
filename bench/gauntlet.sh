#!/usr/bin/env bash
# Strength of the speed work: a build from before it against the build after
# it, and each against Debian's gnuchess and glaurung, at 10+0.1 s under
# fastchess, the match runner engine testers use, with the shared openings.
# new-old stops early at its SPRT bound (a change is proven either way);
# the peer pairings play GAMES games. Corvanite runs on one thread without its
# book; the peers on one thread with their own books off. Prints each
# pairing's fastchess summary, then a table of every pairing with its score,
# Elo and the faults (time losses, illegal moves, disconnects, stalls) of
# corvanite apart from the peer's, which must be 0.
#
# Usage: bench/gauntlet.sh OLD NEW [pairing ...]
#   OLD, NEW  the two corvanite binaries
#   pairing   new-old old-gnuchess new-gnuchess old-glaurung new-glaurung
#             (default: all five, in that order); "table" prints the results
#             of the logs already in OUT
# Environment: FASTCHESS (the runner, default ../shared/tools/fastchess/fastchess
#   beside the checkout, else fastchess on the PATH), OPENINGS (an EPD file,
#   default the one beside the runner), GAMES (200 per pairing, the most for
#   new-old), CONCURRENCY (6), TC (10+0.1), SPRT (fastchess's -sprt settings of
#   new-old, default "elo0=0 elo1=5 alpha=0.05 beta=0.05"; "none" plays all
#   GAMES), OUT (folder for the logs, default a new folder under $TMPDIR or /tmp)
# Needs: fastchess, gnuchess, glaurung.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/lib.sh"
[ $# -ge 2 ] || { sed -n '2,/^set /p' "$0" | sed '$d'; exit 2; }
OLD="$(realpath "$1")"
NEW="$(realpath "$2")"
shift 2
PAIRINGS=("$@")
[ ${#PAIRINGS[@]} -gt 0 ] || PAIRINGS=(new-old old-gnuchess new-gnuchess old-glaurung new-glaurung table)
SHARED="${CORV_SHARED_DIR:-$ROOT/../shared}"
FASTCHESS="${FASTCHESS:-$SHARED/tools/fastchess/fastchess}"
[ -x "$FASTCHESS" ] || FASTCHESS="$(command -v fastchess || true)"
[ -n "$FASTCHESS" ] || { echo "no fastchess: set FASTCHESS to the runner" >&2; exit 2; }
OPENINGS="${OPENINGS:-$(dirname "$FASTCHESS")/openings.epd}"
GAMES="${GAMES:-200}"
CONCURRENCY="${CONCURRENCY:-6}"
TC="${TC:-10+0.1}"
SPRT="${SPRT:-elo0=0 elo1=5 alpha=0.05 beta=0.05}"
OUT="${OUT:-$(mktemp -d)}"
mkdir -p "$OUT"
for f in "$OLD" "$NEW" /usr/games/gnuchess /usr/games/glaurung; do
    [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }
done
[ -f "$OPENINGS" ] || { echo "no openings at $OPENINGS (set OPENINGS)" >&2; exit 2; }

# One settings folder per side of a pairing, so that two corvanites never share one.
Settings() { BenchSettings "$1" 1 64; }  # folder

Engine() {  # side(a/b) name: the fastchess -engine arguments of one engine
    case "$2" in
        old) Settings "$OUT/$pairing-$1"; echo "cmd=$OLD name=old dir=$OUT/$pairing-$1" ;;
        new) Settings "$OUT/$pairing-$1"; echo "cmd=$NEW name=new dir=$OUT/$pairing-$1" ;;
        gnuchess) echo "cmd=/usr/games/gnuchess args=--uci name=gnuchess option.OwnBook=false option.Hash=64" ;;
        glaurung) echo "cmd=/usr/games/glaurung name=glaurung option.Threads=1 option.OwnBook=false option.Hash=64" ;;
    esac
}

# Each pairing's line from its fastchess output: games, results, Elo and the
# faults of either side, from the reasons of the finished games.
Table() {
    printf '%-14s %5s %4s %4s %4s %7s %18s %7s %12s\n' pairing games + = - score Elo faults "peer faults"
    local total=0 name
    for name in new-old old-gnuchess new-gnuchess old-glaurung new-glaurung; do
        [ -f "$OUT/$name.txt" ] || continue
        if ! grep -q '^Games:' "$OUT/$name.txt"; then
            echo "$name running, $(grep -c '^Finished game' "$OUT/$name.txt") games so far"
            continue
        fi
        line=$(awk '
            # Finished game 3 (new vs old): 0-1 {White loses on time}
            /^Finished game/ {
                match($0, /\(.* vs .*\)/); pair = substr($0, RSTART + 1, RLENGTH - 2)
                split(pair, who, " vs "); white = who[1]; black = who[2]
                reason = $0; sub(/.*\{/, "", reason); sub(/\}.*/, "", reason)
                if (reason ~ /loses on time|illegal move|disconnects|stalls|crash/) {
                    loser = reason ~ /^White/ ? white : black
                    if (loser == "old" || loser == "new") ours++; else peer++
                }
            }
            /^Elo:/ { elo = $2 " +- " $4; sub(/,$/, "", elo) }
            /^Games:/ { gsub(/,/, ""); g = $2; w = $4; l = $6; d = $8 }
            END { printf "%5d %4d %4d %4d %6.1f%% %18s %7d %12d\n", g, w, d, l, g ? 100 * (w + d / 2) / g : 0, elo, ours, peer }
        ' "$OUT/$name.txt")
        printf '%-14s %s\n' "$name" "$line"
        total=$((total + $(echo "$line" | awk '{print $(NF - 1)}')))
    done
    echo "corvanite's faults in all games (time losses, illegal moves, disconnects, stalls): $total"
}

for pairing in "${PAIRINGS[@]}"; do
    [ "$pairing" = table ] && { Table; continue; }
    a=${pairing%-*} b=${pairing#*-}
    case "$a:$b" in new:old | old:gnuchess | new:gnuchess | old:glaurung | new:glaurung) ;;
        *) echo "unknown pairing $pairing" >&2; exit 2 ;;
    esac
    stop=()
    [ "$pairing" = new-old ] && [ "$SPRT" != none ] && stop=(-sprt $SPRT)
    echo "== $pairing: up to $GAMES games at $TC, $CONCURRENCY at once${stop[*]:+, stopped by SPRT $SPRT}"
    # From OUT: fastchess saves its state (config.json) in the working folder.
    # shellcheck disable=SC2046  # the engine arguments are words
    (cd "$OUT" && "$FASTCHESS" -engine $(Engine a "$a") -engine $(Engine b "$b") \
        -each tc="$TC" -openings file="$OPENINGS" format=epd order=random \
        -rounds $(((GAMES + 1) / 2)) -repeat -concurrency "$CONCURRENCY" "${stop[@]}" -recover \
        -pgnout file="$OUT/$pairing.pgn" >"$OUT/$pairing.txt" 2>&1) || true
    sed -n '/^Results of/,/^-----/p' "$OUT/$pairing.txt" | tail -n 8
done
echo "logs in $OUT"
