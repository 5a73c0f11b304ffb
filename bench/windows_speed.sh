#!/usr/bin/env bash
# Nodes per second of `corvanite bench` for the Linux builds and for the
# Windows build under wine, in the same run: the binaries take turns, round
# after round, so that the machine's load falls on all of them alike. Prints
# every round, then the median of each and the wine build's share of each
# Linux build. The column "release4k" is the portable build with transparent
# huge pages turned off for it (prctl), as a Windows program has none: the
# difference between the two release columns is what huge pages are worth.
# Builds nothing: run `make build release` first.
# Usage: bench/windows_speed.sh [ROUNDS]   (default 3)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
rounds=${1:-3}
native=$root/build/corvanite
release=$root/build-release/linux-x86-64-v2/corvanite
exe=$root/build-release/windows-x86-64-v2/corvanite.exe
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { echo "no wine (apt-get install wine wine64)" >&2; exit 1; }
[ -f "$exe" ] || { echo "no $exe (run make release)" >&2; exit 1; }
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$root/build-release/windows-x86-64-v2/wine}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

names=""
[ -x "$native" ] && names="$names native"
[ -x "$release" ] && names="$names release"
[ -x "$release" ] && command -v python3 >/dev/null && names="$names release4k"
names="$names wine"
[ "$names" != " wine" ] || { echo "no Linux build (run make build or make release)" >&2; exit 1; }

# Runs one bench of $1 and prints its nodes per second; the signature must be the usual one.
run() {
    case $1 in
    native) (cd "$tmp" && "$native" bench) >"$tmp/out" 2>&1 ;;
    release) (cd "$tmp" && "$release" bench) >"$tmp/out" 2>&1 ;;
    release4k) (cd "$tmp" && python3 -c '
import ctypes, os, sys
ctypes.CDLL(None).prctl(41, 1, 0, 0, 0)  # PR_SET_THP_DISABLE, inherited through exec
os.execv(sys.argv[1], sys.argv[1:])' "$release" bench) >"$tmp/out" 2>&1 ;;
    wine) (cd "$tmp" && "$wine" "$exe" bench) >"$tmp/out" 2>/dev/null ;;
    esac
    tr -d '\r' <"$tmp/out" >"$tmp/out.txt"
    grep -q '^Nodes searched: 18365144$' "$tmp/out.txt" || { echo "$1: wrong bench signature" >&2; exit 1; }
    BenchFigure Nodes/second "$tmp/out.txt"
}

"$wine" "$exe" perft 1 >/dev/null 2>&1 || true  # the first start sets up the wine prefix
echo "round$(for n in $names; do printf ' %10s' "$n"; done)"
i=1
while [ "$i" -le "$rounds" ]; do
    line=$(printf '%5d' "$i")
    for n in $names; do
        v=$(run "$n")
        echo "$v" >>"$tmp/$n.nps"
        line="$line $(printf '%10s' "$v")"
    done
    echo "$line"
    i=$((i + 1))
done

median() { Median <"$tmp/$1.nps"; }
echo "median$(for n in $names; do printf ' %10s' "$(median "$n")"; done)"
w=$(median wine)
for n in $names; do
    [ "$n" = wine ] && continue
    echo "wine / $n: $(awk -v a="$w" -v b="$(median "$n")" 'BEGIN {printf "%.3f", a / b}')"
done
