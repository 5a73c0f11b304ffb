#!/usr/bin/env bash
# The Windows build under wine against the Linux build of the same level:
# `corvanite bench` of both paired on one core by CPU time (bench/compare.sh),
# so that the machine's load falls on both alike. The last line's ratio is the
# wine build's speed over the Linux build's. Builds nothing: run
# `make release` (or scripts/release.sh linux-x86-64-v3 windows-x86-64-v3) first.
# Usage: bench/windows_speed.sh [ROUNDS (7)] [LEVEL (x86-64-v3)]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
level=${2:-x86-64-v3}
linux=$root/build-release/linux-$level/corvanite
exe=$root/build-release/windows-$level/corvanite.exe
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { echo "no wine (apt-get install wine wine64)" >&2; exit 1; }
[ -x "$linux" ] && [ -f "$exe" ] || { echo "no $linux or $exe (run make release)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# compare.sh starts a binary: this one runs the exe under wine in its own prefix.
cat >"$tmp/corvanite-wine" <<EOF
#!/bin/sh
export WINEDEBUG=-all WINEPREFIX="$root/build-release/windows-$level/wine"
exec "$wine" "$exe" "\$@"
EOF
chmod +x "$tmp/corvanite-wine"
"$tmp/corvanite-wine" perft 1 >/dev/null 2>&1 || true  # the first start sets up the wine prefix
"$root/bench/compare.sh" "$linux" "$tmp/corvanite-wine" "$rounds"
