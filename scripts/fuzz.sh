#!/usr/bin/env bash
# Fuzzes every target for SECONDS, all at once (one process each), starting from a copy of its
# seed corpus, and prints the executions, the corpus size at the end and the findings.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]   (builds the targets first with make fuzz-build)
# The grown corpora and any crashing inputs stay in the printed folder; a crashing input goes
# into fuzz/corpus/TARGET/ as a regression case once it is fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen ini book syzygy console uci)

make -C "$root" --no-print-directory fuzz-build
work=$(mktemp -d)
for t in "${targets[@]}"; do
    mkdir -p "$work/$t/corpus" "$work/$t/findings"
    cp "$root/fuzz/corpus/$t/"* "$work/$t/corpus/"
    "$root/build-fuzz/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=30 -close_fd_mask=1 \
        -print_final_stats=1 -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" \
        >"$work/$t/log" 2>&1 &
done
wait || true

printf '%-8s %8s %12s %8s %8s %9s\n' target seconds executions exec/s corpus findings
found=0
for t in "${targets[@]}"; do
    log="$work/$t/log"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    seeds=$(ls "$root/fuzz/corpus/$t" | wc -l)
    corpus=$(ls "$work/$t/corpus" | wc -l)
    findings=$(ls "$work/$t/findings" | wc -l)
    found=$((found + findings))
    printf '%-8s %8s %12s %8s %8s %9s\n' "$t" "$secs" "${execs:-?}" "$(( ${execs:-0} / secs ))" \
        "$seeds->$corpus" "$findings"
done
# Each finding's report in the output too, for runs whose folder is not kept (CI).
for t in "${targets[@]}"; do
    [ -z "$(ls "$work/$t/findings")" ] && continue
    echo "== fuzz_$t: $(ls "$work/$t/findings" | tr '\n' ' ')"
    grep -v -E '^#[0-9]+|^INFO:' "$work/$t/log" | tail -n 60
done
echo "logs, corpora and findings: $work"
[ "$found" -eq 0 ]
