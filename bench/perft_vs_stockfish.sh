#!/usr/bin/env bash
# Times the console perft benchmark ("c", "perft") against Debian's stockfish
# "go perft" on the same six positions and depths, and prints both times and
# their ratio (corvanite / stockfish; at most 1.0 is the goal).
# Usage: bench/perft_vs_stockfish.sh [path/to/corvanite]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
engine="$(realpath "${1:-$root/build/corvanite}")"
stockfish="$(command -v stockfish || echo /usr/games/stockfish)"
[ -x "$engine" ] || { echo "no engine at $engine (run make build)"; exit 1; }
[ -x "$stockfish" ] || { echo "no stockfish (apt-get install stockfish)"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$root/bench/lib.sh"
BenchSettings "$work"

now() { date +%s.%N; }

# The six benchmark positions and their depths.
positions=(
  "6 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "5 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "7 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
  "6 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
  "3 rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6"
  "5 r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
)

start=$(now)
(cd "$work" && printf 'c\nperft\nq\n' | "$engine") > "$work/corvanite.out"
end=$(now)
ours=$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')
grep -E "Expected value|Calculated value|Total" "$work/corvanite.out" || true

script="$work/stockfish.in"
: > "$script"
for p in "${positions[@]}"; do
  printf 'position fen %s\ngo perft %s\n' "${p#* }" "${p%% *}" >> "$script"
done
echo quit >> "$script"
start=$(now)
"$stockfish" < "$script" > "$work/stockfish.out"
end=$(now)
theirs=$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')
echo "stockfish nodes: $(grep 'Nodes searched' "$work/stockfish.out" | awk '{s += $3} END {print s}')"

printf 'corvanite perft benchmark: %.2f s\n' "$ours"
printf 'stockfish go perft:        %.2f s\n' "$theirs"
printf 'ratio corvanite/stockfish: %.2f\n' "$(awk -v a="$ours" -v b="$theirs" 'BEGIN {print a / b}')"
