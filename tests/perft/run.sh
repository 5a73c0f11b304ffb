#!/usr/bin/env bash
# Checks the engine's command-line perft ("corvanite perft DEPTH FEN") against
# a suite file of known counts, one position a line ("FEN ;D1 n ;D2 n ...",
# "#" starts a comment), and names every position and depth whose count
# differs. MAX_NODES leaves out the counts above it, so that a quick run
# checks every position at its shallower depths; without it every count is
# checked (minutes).
# Usage: tests/perft/run.sh ENGINE [SUITE] [MAX_NODES]
set -euo pipefail
engine=${1:?usage: tests/perft/run.sh ENGINE [SUITE] [MAX_NODES]}
suite=${2:-$(dirname "$0")/perftsuite.epd}
maxNodes=${3:-}
[ -x "$engine" ] || { echo "no engine at $engine" >&2; exit 2; }
[ -r "$suite" ] || { echo "no suite file at $suite" >&2; exit 2; }

positions=0 checked=0 failed=0 skipped=0 line=0
while IFS= read -r text || [ -n "$text" ]; do
    line=$((line + 1))
    case "$text" in '' | '#'*) continue ;; esac
    fen=${text%% ;*}
    counts=${text#"$fen"}
    [ -n "$counts" ] || { echo "$suite:$line: no counts: $text" >&2; exit 2; }
    positions=$((positions + 1))
    set -f
    # shellcheck disable=SC2086  # the fields ";D1 20 ;D2 400 ..." split on blanks
    set -- $counts
    set +f
    while [ $# -ge 2 ]; do
        depth=${1#;D} expected=$2
        shift 2
        if [ -n "$maxNodes" ] && [ "$expected" -gt "$maxNodes" ]; then
            skipped=$((skipped + 1))
            continue
        fi
        checked=$((checked + 1))
        got=$("$engine" perft "$depth" "$fen" 2>&1 | sed -n 's/^Nodes searched: //p') || true
        if [ "$got" != "$expected" ]; then
            failed=$((failed + 1))
            echo "FAILED $suite:$line depth $depth: ${got:-no count} instead of $expected for $fen"
        fi
    done
done <"$suite"

left=""
[ -n "$maxNodes" ] && left=" ($skipped above $maxNodes nodes left out)"
echo "perft suite: $positions positions, $checked counts checked, $failed failed$left"
[ "$positions" -gt 0 ] && [ "$failed" -eq 0 ]
