#!/usr/bin/env bash
# Search speed by pawn-table size: the same one-thread searches (go depth on a
# few middlegames through UCI) with each HashPawnSize the settings allow that
# gives a different table, all sizes at the same time in each round so that
# they see the same load. Prints the nodes per second of each size per round
# and the medians; the node counts must agree.
# Usage: bench/pawn_size.sh [path/to/corvanite] [rounds, default 3] [depth, default 13]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/corvanite}")
rounds=${2:-3}
depth=${3:-13}
. "$root/bench/lib.sh"
# 1..3 MB read as 16 MB (1M records), 4..7 as 256K records, 8..15 as 512K, 16..24 as 1M.
sizes="4 8 16"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for s in $sizes; do
    BenchSettings "$tmp/p$s" 1 64 "$s"
done
{
    echo uci
    for fen in "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1" \
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10" \
        "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/R4RK1 w - - 0 12" \
        "3r1rk1/p1q2pbp/1pn1p1p1/2p1P3/2P2P2/1PN1B3/P1Q3PP/3R1RK1 w - - 3 19"; do
        printf 'isready\nposition fen %s\ngo depth %s\n' "$fen" "$depth"
    done
} >"$tmp/in"
# Nodes and milliseconds of the last info line of each search, summed.
Sum() { awk '$1 == "info" && $2 == "depth" {for (i = 4; i < NF; i++) {if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1)}}
    $1 == "bestmove" {N += n; T += t} END {print N, T}' "$1"; }
r=1
while [ "$r" -le "$rounds" ]; do
    for s in $sizes; do (cd "$tmp/p$s" && "$bin" <"$tmp/in" >"$tmp/p$s/out" 2>&1) & done
    wait
    line="round $r:"
    for s in $sizes; do
        set -- $(Sum "$tmp/p$s/out")
        echo "$1" >>"$tmp/nodes.$r"
        echo $(($1 * 1000 / ($2 > 0 ? $2 : 1))) >>"$tmp/nps.$s"
        line="$line  HashPawnSize=$s $(tail -n 1 "$tmp/nps.$s")"
    done
    [ "$(sort -u "$tmp/nodes.$r" | wc -l)" -eq 1 ] || { echo "round $r: the node counts differ" >&2; exit 1; }
    echo "$line nodes/s ($(head -n 1 "$tmp/nodes.$r") nodes)"
    r=$((r + 1))
done
for s in $sizes; do
    printf 'HashPawnSize=%-3s median %s nodes/s\n' "$s" "$(Median <"$tmp/nps.$s")"
done
