#!/usr/bin/env bash
# The console's "syzygy" self-test over the expected-value files of ../shared/syzygy-cases:
# all three logs must stay empty. Then a file of 100000 lines shows the progress display
# (3 percent, two bar characters) and the time the probes take.
#
# Usage: bench/tb_selftest.sh [build-dir]
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ENGINE="$BUILD/corvanite"
SHARED="${CORV_SHARED_DIR:-$ROOT/../shared}"
TABLES="$SHARED/syzygy"
CASES="$SHARED/syzygy-cases"

[ -x "$ENGINE" ] || { echo "no engine at $ENGINE"; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
sed -e 's|^Syzygy=.*|Syzygy=1|' -e "s|^dtzPath=.*|dtzPath=$TABLES|" -e "s|^wdlPath=.*|wdlPath=$TABLES|" \
    -e 's|^HashSize=.*|HashSize=16|' "$ROOT/corvanite.ini" >"$WORK/corvanite.ini"

# 1. The nine case files.
mkdir "$WORK/cases"
cp "$CASES"/TestCase_0?.txt "$WORK/cases/"
lines=$(cat "$WORK"/cases/TestCase_0?.txt | wc -l)
start=$(date +%s.%N)
out=$(cd "$WORK" && printf 'c\nsyzygy\nq\n' | CORV_TESTSYZYGY_DIR="$WORK/cases" "$ENGINE")
end=$(date +%s.%N)
status=0
for log in ErrorWDL ErrorDTZ BadFEN; do
    n=$(wc -l <"$WORK/cases/$log.txt")
    echo "$log: $n lines"
    [ "$n" -eq 0 ] || status=1
done
grep -q "Syzygy Test ended." <<<"$out" || { echo "no end line"; status=1; }
awk -v n="$lines" -v a="$start" -v b="$end" 'BEGIN { printf "%d positions in %.2f s\n", n, b - a }'

# 2. The progress display at line 100000.
mkdir "$WORK/big"
for i in 1 2 3 4 5 6 7 8 9; do : >"$WORK/big/TestCase_0$i.txt"; done
while [ "$(wc -l <"$WORK/big/TestCase_01.txt")" -lt 100000 ]; do
    cat "$CASES/TestCase_01.txt" >>"$WORK/big/TestCase_01.txt"
done
head -n 100000 "$WORK/big/TestCase_01.txt" >"$WORK/big/t" && mv "$WORK/big/t" "$WORK/big/TestCase_01.txt"
start=$(date +%s.%N)
out=$(cd "$WORK" && printf 'c\nsyzygy\nq\n' | CORV_TESTSYZYGY_DIR="$WORK/big" "$ENGINE")
end=$(date +%s.%N)
bar=$(tr '\r' '\n' <<<"$out" | grep -a '^  3% \[||  ' || true)
echo "progress: ${bar:-missing}"
[ -n "$bar" ] || status=1
grep -a "Error:" <<<"$out" || true
awk -v a="$start" -v b="$end" 'BEGIN { printf "100000 positions in %.2f s\n", b - a }'
exit $status
