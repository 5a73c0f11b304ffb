#!/usr/bin/env bash
# Complete games against a real peer, Debian's Toga II (or Glaurung): 100 games
# at 10+0.1 s with 8 at once, and 20 games at 60+0.6 s with corvanite on two
# threads, each with corvanite's book on and off. Any illegal move, time
# forfeit, crash or hang in the summaries is a bug.
#
# Usage: bench/match.sh [build-dir] [match ...]
#   match: fast-book fast-nobook slow-book slow-nobook (default: all four, in turn)
# Environment:
#   OPPONENT     toga2 (default) or glaurung, from /usr/games
#   BOOKFILE     the Polyglot book (default: the gnuchess-book package's, else the shared copy)
#   OUT          folder for the logs (default: a new folder under $TMPDIR or /tmp)
#   FAST_GAMES, SLOW_GAMES, FAST_CONCURRENCY, SLOW_CONCURRENCY   (100, 20, 8, 4)
# Needs: python3, stockfish (the referee), the opponent. Each match writes
# OUT/<match>.jsonl (one line per game, the summary last) and OUT/<match>.txt.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
shift || true
MATCHES=("$@")
[ ${#MATCHES[@]} -gt 0 ] || MATCHES=(fast-book fast-nobook slow-book slow-nobook)
ENGINE="$BUILD/corvanite"
SHARED="${CORV_SHARED_DIR:-$ROOT/../shared}"
MATCH="$SHARED/tools/match.py"
OPENINGS="$SHARED/tools/openings.epd"
OPPONENT="${OPPONENT:-toga2}"
FAST_GAMES="${FAST_GAMES:-100}"
SLOW_GAMES="${SLOW_GAMES:-20}"
FAST_CONCURRENCY="${FAST_CONCURRENCY:-8}"
SLOW_CONCURRENCY="${SLOW_CONCURRENCY:-4}"
if [ -z "${BOOKFILE:-}" ]; then
    BOOKFILE=/usr/share/games/gnuchess/book.bin
    [ -f "$BOOKFILE" ] || BOOKFILE="$SHARED/data/books/gnuchess-book.bin"
fi
OUT="${OUT:-$(mktemp -d)}"
mkdir -p "$OUT"

[ -x "$ENGINE" ] || { echo "no engine at $ENGINE"; exit 2; }
[ -f "$BOOKFILE" ] || { echo "no book at $BOOKFILE"; exit 2; }

# One thread and no book of its own for the opponent; the option names differ.
case "$OPPONENT" in
    toga2) PEER=(-b /usr/games/toga2 --option-b "Number of Threads=1" --option-b OwnBook=false --option-b Hash=64) ;;
    glaurung) PEER=(-b /usr/games/glaurung --option-b Threads=1 --option-b OwnBook=false --option-b Hash=64) ;;
    *) echo "unknown opponent $OPPONENT"; exit 2 ;;
esac

# The settings folder of one match: the repository's settings with the
# thread count and the book switched as asked.
Settings() {  # folder threads book(0/1)
    mkdir -p "$1"
    sed -e "s|^Thread=.*|Thread=$2|" -e 's|^HashSize=.*|HashSize=64|' -e "s|^Book=.*|Book=$3|" \
        -e "s|^BookFile=.*|BookFile=$BOOKFILE|" -e 's|^Syzygy=.*|Syzygy=0|' "$ROOT/corvanite.ini" >"$1/corvanite.ini"
}

for m in "${MATCHES[@]}"; do
    case "$m" in
        fast-book) tc=10+0.1 games=$FAST_GAMES conc=$FAST_CONCURRENCY threads=1 book=1 ;;
        fast-nobook) tc=10+0.1 games=$FAST_GAMES conc=$FAST_CONCURRENCY threads=1 book=0 ;;
        slow-book) tc=60+0.6 games=$SLOW_GAMES conc=$SLOW_CONCURRENCY threads=2 book=1 ;;
        slow-nobook) tc=60+0.6 games=$SLOW_GAMES conc=$SLOW_CONCURRENCY threads=2 book=0 ;;
        *) echo "unknown match $m"; exit 2 ;;
    esac
    Settings "$OUT/$m" "$threads" "$book"
    echo "== $m: $games games at $tc, $conc at once, corvanite Thread=$threads Book=$book vs $OPPONENT"
    python3 "$MATCH" -a "$ENGINE" --cwd-a "$OUT/$m" --name-a corvanite "${PEER[@]}" --name-b "$OPPONENT" \
        --tc "$tc" --games "$games" --concurrency "$conc" --openings "$OPENINGS" \
        --log "$OUT/$m.jsonl" --debug-dir "$OUT/$m-debug" --quiet 2>"$OUT/$m.txt"
    cat "$OUT/$m.txt"
done
echo "logs in $OUT"
