#!/usr/bin/env bash
# The bench signature: `corvanite bench` must print the node count that
# .ci/bench-signature.txt holds. The tree carries that file, so the check needs
# neither git nor history (a source archive has neither). With --history (CI)
# the newest "Bench: N" line of the commit messages must say the same count,
# so that a commit which changes the count says so in its message.
# A runner (wine, qemu-aarch64 ...) may follow the binary.
# Usage: .ci/bench-signature.sh [--history] [path/to/corvanite [RUNNER...]]
set -euo pipefail
cd "$(dirname "$0")/.."
history=0
if [ "${1:-}" = --history ]; then
    history=1
    shift
fi
bin=${1:-build/corvanite}
runner=("${@:2}")
file=.ci/bench-signature.txt
[ -f "$bin" ] || { echo "bench signature: no engine at $bin" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

expected=$(sed -n 's/^\([0-9][0-9]*\)$/\1/p' "$file" 2>/dev/null | head -n 1)
[ -n "$expected" ] || { echo "bench signature: $file holds no node count" >&2; exit 1; }

if [ "$history" = 1 ]; then
    command -v git >/dev/null && [ -n "$(git rev-parse --git-dir 2>/dev/null)" ] ||
        { echo "bench signature: --history needs git and the repository's history" >&2; exit 1; }
    logged=$(git log --format=%B | sed -n 's/^Bench: *\([0-9][0-9]*\) *$/\1/p' | head -n 1)
    if [ -z "$logged" ]; then
        if [ "$(git rev-parse --is-shallow-repository)" = true ]; then
            echo "bench signature: no 'Bench: N' line in this shallow clone's history;" \
                 "fetch more of it (git fetch --unshallow) to find the signature" >&2
        else
            echo "bench signature: no commit message carries a 'Bench: N' line" >&2
        fi
        exit 1
    fi
    if [ "$logged" != "$expected" ]; then
        echo "bench signature: $file says $expected, but the newest Bench line says $logged" \
             "($(git log --format='%h %s' -1 --grep="^Bench: *$logged *\$"));" \
             "a commit that changes the count changes both" >&2
        exit 1
    fi
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && "${runner[@]}" "$bin" bench) 2>&1 | tr -d '\r' >"$out/bench.txt" ||
    { cat "$out/bench.txt" >&2; exit 1; }
got=$(sed -n 's/^Nodes searched: *\([0-9][0-9]*\).*/\1/p' "$out/bench.txt" | tail -n 1)
if [ "$got" != "$expected" ]; then
    echo "bench signature: corvanite bench searched ${got:-no} nodes, but $file says $expected" >&2
    echo "a change of the search's node count writes its new count there and in a 'Bench: N' line" \
         "of its commit message" >&2
    exit 1
fi
echo "bench signature: $got nodes, as $file says$([ "$history" = 1 ] && echo " and the newest Bench line")"
