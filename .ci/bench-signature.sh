#!/usr/bin/env bash
# The bench signature: `corvanite bench` must print the node count of the newest "Bench: N" line
# in the commit messages. A runner (wine, qemu-aarch64 ...) may follow the binary.
# Usage: .ci/bench-signature.sh [path/to/corvanite [RUNNER...]]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/corvanite}
runner=("${@:2}")
[ -f "$bin" ] || { echo "bench signature: no engine at $bin" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

expected=$(git log --format=%B | sed -n 's/^Bench: *\([0-9][0-9]*\) *$/\1/p' | head -n 1)
if [ -z "$expected" ]; then
    if [ "$(git rev-parse --is-shallow-repository)" = true ]; then
        echo "bench signature: no 'Bench: N' line in this shallow clone's history;" \
             "fetch more of it (git fetch --unshallow) to find the signature" >&2
    else
        echo "bench signature: no commit message carries a 'Bench: N' line" >&2
    fi
    exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && "${runner[@]}" "$bin" bench) 2>&1 | tr -d '\r' >"$out/bench.txt" ||
    { cat "$out/bench.txt" >&2; exit 1; }
got=$(sed -n 's/^Nodes searched: *\([0-9][0-9]*\).*/\1/p' "$out/bench.txt" | tail -n 1)
commit=$(git log --format='%h %s' -1 --grep="^Bench: *$expected *\$")
if [ "$got" != "$expected" ]; then
    echo "bench signature: corvanite bench searched ${got:-no} nodes, but the newest Bench line" \
         "says $expected ($commit)" >&2
    echo "a commit that changes the search's node count must say its new count in a 'Bench: N' line" >&2
    exit 1
fi
echo "bench signature: $got nodes, as the newest Bench line says ($commit)"
