#!/bin/sh
# Paired speed of two builds: each round runs `bench` of both at the same
# time (so that both see the same load of the machine), alternating which
# starts first, and checks that both searched the same nodes. Prints the
# nodes per second of each round, the medians and the median of the rounds'
# ratios B / A (perft: the times and A / B, so that above 1 means B is faster).
# Usage: bench/compare.sh A B [rounds, default 5] [bench|perft]
set -eu
a=$(realpath "$1")
b=$(realpath "$2")
rounds=${3:-5}
what=${4:-bench}
. "$(dirname "$0")/settings.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
BenchSettings "$tmp"

# One run: "nodes-per-second signature" for bench, "milliseconds total" for perft.
One() {  # engine output
    if [ "$what" = perft ]; then
        s=$(date +%s%N)
        (cd "$tmp" && printf 'c\nperft\nq\n' | "$1") >"$2.log" 2>&1
        e=$(date +%s%N)
        echo "$(((e - s) / 1000000)) $(grep -c 'Calculated value' "$2.log")" >"$2"
    else
        (cd "$tmp" && "$1" bench) >"$2.log" 2>&1
        sed -n -e 's/^Nodes\/second *: *\([0-9]*\).*/\1/p' -e 's/^Nodes searched: *\([0-9]*\).*/\1/p' "$2.log" |
            tr '\n' ' ' >"$2"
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
ma=$(sort -n "$tmp/all.a" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
mb=$(sort -n "$tmp/all.b" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
mr=$(sort -g "$tmp/all.r" | awk '{v[NR] = $1} END {printf "%.3f", v[int((NR + 1) / 2)]}')
unit="nodes/s"
[ "$what" = perft ] && unit="ms"
echo "median A $ma $unit, B $mb $unit, speed B / A (median of the rounds) $mr"
