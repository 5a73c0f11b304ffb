#!/usr/bin/env bash
# The speed figures of docs/measurements.md in one run, side by side with the peers:
#   1. the bench signature;
#   2. `corvanite bench` against the bench commands of stockfish and
#      ethereal-chess, one thread each, in rounds that run the three at the
#      same time, each pinned to its own core, the cores rotated between
#      rounds so that no engine keeps a faster or a quieter core;
#   3. the console perft benchmark against stockfish's "go perft" on the same
#      six positions and depths, in interleaved rounds, pinned and rotated
#      the same way;
#   4. the time to reach depths 14, 15 and 16 on a middlegame position with
#      1, 2, 4 and 8 threads (median of the runs), and the speed-up.
# Every figure of 2 and 3 is the median of the rounds with their spread
# (lowest-highest), the ratios taken round by round.
# Builds nothing.
# Usage: bench/report.sh [path/to/corvanite] [rounds, default 3]
# Environment: THREAD_RUNS (runs per thread count, default 3), DEPTH (16),
#   PARTS (which of "bench perft threads" to run, default all three),
#   CORES (the three cores of the pinned runs, default the last three),
#   STOCKFISH and ETHEREAL (the peers' binaries, default Debian's
#   /usr/games/stockfish and /usr/games/ethereal-chess; name builds made for
#   the processor from the Debian sources to measure against those, as
#   docs/development.md says). Stockfish must answer `bench 16 1 13` and
#   `go perft`, ethereal-chess `bench 13 1 16`.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
bin=${1:-$root/build-pgo/corvanite}
rounds=${2:-3}
runs=${THREAD_RUNS:-3}
depth=${DEPTH:-16}
parts=${PARTS:-bench perft threads}
Wanted() { case " $parts " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
[ -x "$bin" ] || { echo "no engine at $bin (run make build or make pgo)" >&2; exit 1; }
bin=$(realpath "$bin")
sf=${STOCKFISH:-/usr/games/stockfish}
eth=${ETHEREAL:-/usr/games/ethereal-chess}
for e in "$sf" "$eth"; do
    [ -x "$e" ] || { echo "missing $e (apt-get install stockfish ethereal-chess, or set STOCKFISH, ETHEREAL)" >&2; exit 1; }
done
sf=$(realpath "$sf") eth=$(realpath "$eth")
command -v taskset >/dev/null || { echo "needs taskset (apt-get install util-linux)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'echo "load at the end: $(cut -d" " -f1-3 /proc/loadavg)"; rm -rf "$tmp"' EXIT
n=$(nproc)
cores=${CORES:-"$((n > 2 ? n - 3 : 0)) $((n > 1 ? n - 2 : 0)) $((n - 1))"}
# shellcheck disable=SC2086
set -- $cores
[ $# -eq 3 ] || { echo "CORES names three cores, not: $cores" >&2; exit 1; }
core0=$1 core1=$2 core2=$3

Settings() { BenchSettings "$1" "$2" 256; }  # folder threads
Now() { date +%s%N; }
# The core of engine K (0, 1, 2) in round I: the three cores turned by one each round.
Core() {  # I K
    case $((($1 + $2) % 3)) in 0) echo "$core0" ;; 1) echo "$core1" ;; *) echo "$core2" ;; esac
}
# The numbers on standard input as "median (lowest-highest)".
Spread() {
    sort -g | awk '{v[NR] = $1} END {if (NR) printf "%s (%s-%s)\n", v[int((NR + 1) / 2)], v[1], v[NR]}'
}
# The ratio A / B with the given number of decimals, appended to FILE.
Ratio() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN {printf "%.*f\n", d, a / b}' >>"$4"; }

echo "engine: $bin"
echo "peers: $sf, $eth"
echo "machine: $n cores, load $(cut -d' ' -f1-3 /proc/loadavg); pinned runs on cores $cores"

Settings "$tmp/one" 1

# 1.-2. Search speed.
if Wanted bench; then
BenchCorv() { (cd "$tmp/one" && taskset -c "$1" "$bin" bench) >"$tmp/c.txt" 2>&1
    BenchFigure Nodes/second "$tmp/c.txt" >>"$tmp/corv.nps"
    BenchFigure "Nodes searched" "$tmp/c.txt" >>"$tmp/corv.sig"; }
BenchSf() { (cd "$tmp/one" && taskset -c "$1" "$sf" bench 16 1 13) >"$tmp/s.txt" 2>&1
    BenchFigure Nodes/second "$tmp/s.txt" >>"$tmp/sf.nps"; }
BenchEth() { (cd "$tmp/one" && taskset -c "$1" "$eth" bench 13 1 16) >"$tmp/e.txt" 2>&1
    BenchFigure NPS "$tmp/e.txt" >>"$tmp/eth.nps"; }
i=1
while [ "$i" -le "$rounds" ]; do
    # The three at the same time, so that all see the same load of a shared
    # machine, each on its own core; the cores and the one started first rotate.
    cc=$(Core "$i" 0) cs=$(Core "$i" 1) ce=$(Core "$i" 2)
    case $((i % 3)) in
        1) BenchCorv "$cc" & BenchSf "$cs" & BenchEth "$ce" & ;;
        2) BenchEth "$ce" & BenchCorv "$cc" & BenchSf "$cs" & ;;
        0) BenchSf "$cs" & BenchEth "$ce" & BenchCorv "$cc" & ;;
    esac
    wait
    c=$(tail -n 1 "$tmp/corv.nps") s=$(tail -n 1 "$tmp/sf.nps") e=$(tail -n 1 "$tmp/eth.nps")
    echo "bench round $i: corvanite $c (core $cc)  stockfish $s (core $cs)  ethereal-chess $e (core $ce) nodes/s"
    Ratio "$c" "$s" 2 "$tmp/cs.ratio"
    Ratio "$c" "$e" 2 "$tmp/ce.ratio"
    i=$((i + 1))
done
sig=$(sort -u "$tmp/corv.sig" | tr '\n' ' ')
echo
echo "signature: Nodes searched: $sig"
printf 'bench, one thread, median (lowest-highest) of %d rounds:\n' "$rounds"
printf '  %-28s %s nodes/s\n' corvanite "$(Spread <"$tmp/corv.nps")" stockfish "$(Spread <"$tmp/sf.nps")" \
    ethereal-chess "$(Spread <"$tmp/eth.nps")"
printf '  %-28s %s\n' "corvanite / stockfish" "$(Spread <"$tmp/cs.ratio")" \
    "corvanite / ethereal-chess" "$(Spread <"$tmp/ce.ratio")"
fi

# 3. Perft.
if Wanted perft; then
positions="6 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
5 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
7 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
6 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
3 rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6
5 r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
echo "$positions" | while read -r d fen; do printf 'position fen %s\ngo perft %s\n' "$fen" "$d"; done >"$tmp/sf.in"
echo quit >>"$tmp/sf.in"
PerftCorv() { t0=$(Now); (cd "$tmp/one" && printf 'c\nperft\nq\n' | taskset -c "$1" "$bin") >"$tmp/cp.txt" 2>&1; t1=$(Now)
    echo $(((t1 - t0) / 1000000)) >>"$tmp/corv.ms"
    # Every count as expected.
    awk '/Expected value/ {e = $NF} /Calculated value/ {n++; if ($NF != e) bad++} END {print n " counted, " bad + 0 " wrong"}' \
        "$tmp/cp.txt" >"$tmp/cp.check"; }
PerftSf() { t0=$(Now); taskset -c "$1" "$sf" <"$tmp/sf.in" >"$tmp/sp.txt" 2>&1; t1=$(Now)
    echo $(((t1 - t0) / 1000000)) >>"$tmp/sf.ms"; }
i=1
while [ "$i" -le "$rounds" ]; do
    cc=$(Core "$i" 0) cs=$(Core "$i" 1)
    if [ $((i % 2)) -eq 1 ]; then PerftCorv "$cc"; PerftSf "$cs"; else PerftSf "$cs"; PerftCorv "$cc"; fi
    c=$(tail -n 1 "$tmp/corv.ms") s=$(tail -n 1 "$tmp/sf.ms")
    echo "perft round $i: corvanite $c ms (core $cc, $(cat "$tmp/cp.check"))  stockfish $s ms (core $cs)"
    Ratio "$c" "$s" 3 "$tmp/p.ratio"
    i=$((i + 1))
done
echo
printf 'perft benchmark, median (lowest-highest) of %d rounds:\n' "$rounds"
printf '  %-28s %s ms\n' corvanite "$(Spread <"$tmp/corv.ms")" "stockfish go perft" "$(Spread <"$tmp/sf.ms")"
printf '  %-28s %s\n' "corvanite / stockfish time" "$(Spread <"$tmp/p.ratio")"
fi

# 4. Threads: the time column of the info line of each depth.
Wanted threads || exit 0
fen="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"
echo
echo "time to depth (ms, median of $runs runs), $fen:"
printf '  %-8s' threads
d=14
while [ "$d" -le "$depth" ]; do printf ' %8s' "d$d"; d=$((d + 1)); done
printf ' %9s %10s\n' "nodes/s" "speed-up"
for t in 1 2 4 8; do
    Settings "$tmp/t$t" "$t"
    r=1
    while [ "$r" -le "$runs" ]; do
        printf 'uci\nisready\nposition fen %s\ngo depth %d\n' "$fen" "$depth" >"$tmp/t.in"
        # The engine quits after its best move once the input has ended.
        (cd "$tmp/t$t" && "$bin" <"$tmp/t.in") >"$tmp/t$t/run$r.txt" 2>&1
        r=$((r + 1))
    done
    printf '  %-8s' "$t"
    d=14
    while [ "$d" -le "$depth" ]; do
        m=$(for f in "$tmp/t$t"/run*.txt; do
                awk -v d="$d" '$1 == "info" && $2 == "depth" && $3 == d {for (i = 4; i < NF; i++) if ($i == "time") t = $(i + 1)} END {print t}' "$f"
            done | Median)
        printf ' %8s' "$m"
        [ "$d" -eq "$depth" ] && last=$m
        d=$((d + 1))
    done
    nps=$(for f in "$tmp/t$t"/run*.txt; do
            awk '$1 == "info" && $2 == "depth" {for (i = 4; i < NF; i++) {if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1)}} END {if (t > 0) printf "%d\n", n * 1000 / t}' "$f"
        done | Median)
    [ "$t" -eq 1 ] && one=$last
    printf ' %9s %10s\n' "$nps" "$(awk -v a="$one" -v b="$last" 'BEGIN {printf "%.2f", a / b}')"
done
