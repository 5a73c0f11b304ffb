#!/usr/bin/env bash
# Answer times through the pipes, as a GUI sees them: from sending "go" to
# reading "bestmove". For each fixed move time a game of MOVES moves at
# "go movetime T"; a clock with nothing left to allot ("go wtime 122 btime 2",
# 20 times); and "stop" one second into "go infinite" (5 times). Prints for each
# case the median and the largest answer time, and how many answers came after
# the move time (a loss on time for a runner without a margin, such as
# fastchess by default). The tests check only what the engine decides: how
# soon its answer arrives depends on the machine and on how busy it is, so run
# this where it matters, on an idle machine and with LOAD=1.
#
# Usage: bench/answer_time.sh [path/to/corvanite] [move times in ms, default "0 5 50 300 1000"]
# Environment: MOVES (12 a move time), THREADS (corvanite's Thread, 2),
#   LOAD (1: one busy loop per core, `nproc`, while it runs; default 0)
# Needs: python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/lib.sh"
bin=${1:-$root/build/corvanite}
times=${2:-0 5 50 300 1000}
[ -x "$bin" ] || { echo "no engine at $bin (run make build)" >&2; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
tmp=$(mktemp -d)
load=()
Cleanup() {
    for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap Cleanup EXIT
BenchSettings "$tmp" "${THREADS:-2}" 16 1
if [ "${LOAD:-0}" = 1 ]; then
    for _ in $(seq "$(nproc)"); do
        yes >/dev/null &
        load+=($!)
    done
    echo "every core kept busy: ${#load[@]} busy loops"
fi

cd "$tmp"
python3 - "$bin" "${MOVES:-12}" $times <<'PY'
import statistics
import subprocess
import sys
import time

binary, moves, move_times = sys.argv[1], int(sys.argv[2]), [int(t) for t in sys.argv[3:]]
engine = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def send(line):
    engine.stdin.write(line + "\n")
    engine.stdin.flush()


def wait_for(prefix):
    for line in engine.stdout:
        if line.startswith(prefix):
            return line.split()
    sys.exit("the engine ended")


def answer(go, stop_after=None):
    """Milliseconds from the go (or from the stop) to the bestmove, and the move."""
    t0 = time.monotonic()
    send(go)
    if stop_after is not None:
        time.sleep(stop_after)
        t0 = time.monotonic()
        send("stop")
    words = wait_for("bestmove")
    return (time.monotonic() - t0) * 1000, words[1]


send("uci")
send("isready")
wait_for("readyok")
print(f"{'case':<28} {'answers':>7} {'median ms':>10} {'largest ms':>11} {'late':>5}")


def report(name, limit, ms):
    late = sum(1 for m in ms if limit is not None and m > limit)
    print(f"{name:<28} {len(ms):>7} {statistics.median(ms):>10.1f} {max(ms):>11.1f} "
          f"{late if limit is not None else '-':>5}", flush=True)


for t in move_times:
    played, ms = [], []
    for _ in range(moves):
        send("position startpos moves " + " ".join(played))
        m, best = answer(f"go movetime {t}")
        ms.append(m)
        played.append(best)
    report(f"go movetime {t}", t, ms)

ms = []
for _ in range(20):
    send("position startpos")
    ms.append(answer("go wtime 122 btime 2")[0])
report("go wtime 122 btime 2", 122, ms)

ms = []
for _ in range(5):
    send("position startpos")
    ms.append(answer("go infinite", stop_after=1.0)[0])
report("stop after go infinite", None, ms)

send("quit")
engine.wait()
PY
