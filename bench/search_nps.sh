#!/usr/bin/env bash
# Search speed on one thread: the nodes per second of `corvanite bench` beside
# those that Debian's stockfish and ethereal-chess report for their own bench
# commands, and the ratios. Builds nothing: run `make build` first.
# Usage: bench/search_nps.sh [path/to/corvanite]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/corvanite}
[ -x "$bin" ] || { echo "no engine at $bin (run make build)" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
. "$root/bench/lib.sh"
for e in /usr/games/stockfish /usr/games/ethereal-chess; do
    [ -x "$e" ] || { echo "missing $e" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# corvanite: "Nodes/second    : N" and "Nodes searched: N" (the signature).
(cd "$tmp" && "$bin" bench) >"$tmp/corvanite.txt" 2>&1
corv=$(BenchFigure Nodes/second "$tmp/corvanite.txt")
signature=$(BenchFigure "Nodes searched" "$tmp/corvanite.txt")

# stockfish bench HASH THREADS DEPTH prints "Nodes/second    : N" on stderr.
(cd "$tmp" && /usr/games/stockfish bench 16 1 13) >"$tmp/stockfish.txt" 2>&1
sf=$(BenchFigure Nodes/second "$tmp/stockfish.txt")

# ethereal-chess bench DEPTH THREADS HASH prints "NPS   : N".
(cd "$tmp" && /usr/games/ethereal-chess bench 13 1 16) >"$tmp/ethereal.txt" 2>&1
eth=$(BenchFigure NPS "$tmp/ethereal.txt")

for v in "$corv" "$sf" "$eth"; do
    [ -n "$v" ] || { echo "could not read a bench result" >&2; cat "$tmp"/*.txt >&2; exit 1; }
done
printf 'corvanite bench signature: %s nodes\n' "$signature"
printf '%-16s %12s nps\n' corvanite "$corv" stockfish "$sf" ethereal-chess "$eth"
awk -v c="$corv" -v s="$sf" -v e="$eth" 'BEGIN {
    printf "corvanite / stockfish:      %.2f\n", c / s
    printf "corvanite / ethereal-chess: %.2f\n", c / e
}'
