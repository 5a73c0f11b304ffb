#!/usr/bin/env bash
# Paired speed of two builds: each round runs `bench` of both at the same
# time, pinned to one core (so that both see the same load and the same
# caches), alternating which starts first, and checks that both searched the
# same nodes. Speed is counted per CPU-second of the process, not per second
# of the clock, so that time the core spends elsewhere on a loaded machine
# counts for neither. Prints each round, the medians and the median of the
# rounds' ratios B / A (perft: CPU times and A / B, so that above 1 means B is
# faster).
# Usage: bench/compare.sh A B [rounds, default 5] [bench|perft]
# Environment: CORE (the core to pin both to, default the last one; "none"
#   leaves them unpinned, as two cores).
set -eu
a=$(realpath "$1")
b=$(realpath "$2")
rounds=${3:-5}
what=${4:-bench}
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
BenchSettings "$tmp"
core=${CORE:-$(($(nproc) - 1))}
pin=""
[ "$core" = none ] || pin="taskset -c $core"
[ -x /usr/bin/time ] || { echo "needs GNU time as /usr/bin/time (apt-get install time)" >&2; exit 1; }
echo "A $a"
echo "B $b"
echo "$what, $rounds rounds, core ${core}, machine load $(cut -d' ' -f1-3 /proc/loadavg)"

# One run: "nodes-per-CPU-second signature" for bench, "CPU-milliseconds
# positions" for perft.
One() {  # engine output
    if [ "$what" = perft ]; then
        (cd "$tmp" && printf 'c\nperft\nq\n' | /usr/bin/time -f 'cpu %U %S' -o "$2.time" $pin "$1") >"$2.log" 2>&1
        awk '/^cpu / {printf "%d ", ($2 + $3) * 1000}' "$2.time" >"$2"
        grep -c 'Calculated value' "$2.log" >>"$2" || true
    else
        (cd "$tmp" && /usr/bin/time -f 'cpu %U %S' -o "$2.time" $pin "$1" bench) >"$2.log" 2>&1
        n=$(BenchFigure "Nodes searched" "$2.log")
        awk -v n="${n:-0}" '/^cpu / {printf "%d %d\n", n / ($2 + $3), n}' "$2.time" >"$2"
    fi
}

i=1
while [ "$i" -le "$rounds" ]; do
    if [ $((i % 2)) -eq 1 ]; then
        One "$a" "$tmp/a" & sleep 0.05; One "$b" "$tmp/b" & wait
    else
        One "$b" "$tmp/b" & sleep 0.05; One "$a" "$tmp/a" & wait
    fi
    ra=$(cat "$tmp/a") rb=$(cat "$tmp/b")
    [ "${ra#* }" = "${rb#* }" ] || { echo "round $i: the builds differ: $ra / $rb" >&2; exit 1; }
    echo "round $i: A ${ra%% *}  B ${rb%% *}  (${ra#* })"
    echo "${ra%% *}" >>"$tmp/all.a"
    echo "${rb%% *}" >>"$tmp/all.b"
    if [ "$what" = perft ]; then
        awk -v a="${ra%% *}" -v b="${rb%% *}" 'BEGIN {print a / b}' >>"$tmp/all.r"
    else
        awk -v a="${ra%% *}" -v b="${rb%% *}" 'BEGIN {print b / a}' >>"$tmp/all.r"
    fi
    i=$((i + 1))
done
ma=$(Median <"$tmp/all.a")
mb=$(Median <"$tmp/all.b")
mr=$(printf '%.3f' "$(Median <"$tmp/all.r")")
unit="nodes/CPU-s"
[ "$what" = perft ] && unit="CPU-ms"
echo "median A $ma $unit, B $mb $unit, speed B / A (median of the rounds) $mr"
