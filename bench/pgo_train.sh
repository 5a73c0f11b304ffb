#!/bin/sh
# The training runs of the profile-guided build: `corvanite bench` and the
# console's perft benchmark, in a scratch folder with one search thread. A
# runner such as wine may come before the binary. Fails when either run did
# not get through.
# Usage: bench/pgo_train.sh [RUNNER] path/to/instrumented/corvanite
set -eu
runner=
if [ $# -eq 2 ]; then
    runner=$1
    shift
fi
bin=$(realpath "$1")
. "$(dirname "$0")/settings.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
BenchSettings "$tmp"
(cd "$tmp" && $runner "$bin" bench) | tr -d '\r' | tail -n 1 >"$tmp/bench.out"
cat "$tmp/bench.out"
grep -q '^Nodes searched: ' "$tmp/bench.out"
n=$( (cd "$tmp" && printf 'c\nperft\nq\n' | $runner "$bin") | grep -c "Calculated value" || true)
echo "$n perft positions"
[ "$n" -gt 0 ]
