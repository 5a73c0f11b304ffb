#!/usr/bin/env bash
# Threading speed: the nodes per second of a fixed-time console search of a
# middlegame position with Thread = 1, 2, 4 and 8 (a temporary corvanite.ini
# for each), and the speed-up over one thread. Builds nothing.
# Usage: bench/smp.sh [path/to/corvanite] [seconds per search, default 10]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
bin=${1:-$root/build/corvanite}
secs=${2:-10}
fen="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"
[ -x "$bin" ] || { echo "no engine at $bin (run make build)" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

base=""
printf 'position: %s, %s s per search\n' "$fen" "$secs"
for t in 1 2 4 8; do
    dir="$tmp/threads$t"
    BenchSettings "$dir" "$t" 256
    # The console's best-move line reports the whole search's speed in Knps.
    knps=$(printf 'c\nsetboard %s\nst %s\ngo\nquit\n' "$fen" "$secs" | (cd "$dir" && "$bin") |
        sed -n 's/.*Knps: *\([0-9][0-9]*\).*/\1/p' | tail -n 1)
    [ -n "$knps" ] || { echo "no result for $t threads" >&2; exit 1; }
    nps=$((knps * 1000))
    [ -n "$base" ] || base=$nps
    awk -v t="$t" -v n="$nps" -v b="$base" 'BEGIN { printf "threads %2d  %12d nps  speed-up %.2f\n", t, n, n / b }'
done
