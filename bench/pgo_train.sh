#!/bin/sh
# The training runs of the profile-guided build: `corvanite bench` and the
# console's perft benchmark, in a scratch folder with one search thread.
# Usage: bench/pgo_train.sh path/to/instrumented/corvanite
set -eu
bin=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/corvanite.ini" <<'INI'
[ENGINE]
Thread=1
HashSize=16
HashPawnSize=4
PostThinking=0
[BOOK]
Book=0
[TABLEBASE]
Syzygy=0
INI
(cd "$tmp" && "$bin" bench) | tail -n 1
(cd "$tmp" && printf 'c\nperft\nq\n' | "$bin") | grep -c "Calculated value" | sed 's/$/ perft positions/'
