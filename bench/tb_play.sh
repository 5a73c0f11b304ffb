#!/usr/bin/env bash
# Won endings against Debian's stockfish with the Syzygy tables on: corvanite takes the
# winning side of KQvK, KRvK, KBNvK, KPvK and KRPvKR and must mate within the fifty-move
# rule. After every corvanite move the tables are asked again (console "probe"): the
# position left to stockfish must still be lost for it (WDL -2).
#
# Usage: bench/tb_play.sh [build-dir] [movetime-seconds]
# Needs: python3, stockfish (Debian package), the tables in ../shared/syzygy.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
MOVETIME="${2:-0.2}"
ENGINE="$BUILD/corvanite"
SHARED="${CORV_SHARED_DIR:-$ROOT/../shared}"
TABLES="$SHARED/syzygy"
MATCH="$SHARED/tools/match.py"

[ -x "$ENGINE" ] || { echo "no engine at $ENGINE"; exit 2; }
[ -d "$TABLES" ] || { echo "no tables at $TABLES"; exit 2; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Settings: the repository's own, with the tables switched on.
sed -e 's|^Syzygy=.*|Syzygy=1|' -e "s|^dtzPath=.*|dtzPath=$TABLES|" -e "s|^wdlPath=.*|wdlPath=$TABLES|" \
    -e 's|^HashSize=.*|HashSize=64|' -e 's|^Book=.*|Book=0|' "$ROOT/corvanite.ini" >"$WORK/corvanite.ini"

# Won for the side to move (White), as the tables say.
cat >"$WORK/won.epd" <<'EOF'
8/8/8/3k4/8/8/8/KQ6 w - - 0 1
8/8/8/4k3/8/8/8/R3K3 w - - 0 1
8/8/8/4k3/8/8/8/2B1KN2 w - - 0 1
8/4k3/8/8/4PK2/8/8/8 w - - 0 1
1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1
EOF

# Each opening is played twice with the colours swapped; only the games with corvanite
# as White (the winning side) count here.
python3 "$MATCH" -a "$ENGINE" --cwd-a "$WORK" --name-a corvanite -b stockfish --option-b Threads=1 \
    --movetime "$MOVETIME" --openings "$WORK/won.epd" --concurrency 4 --quiet --log "$WORK/games.jsonl"

python3 - "$ENGINE" "$WORK" <<'PY'
import json, subprocess, sys

engine, work = sys.argv[1], sys.argv[2]
games = [json.loads(l) for l in open(work + "/games.jsonl") if '"type": "game"' in l]
names = {"KQ6": "KQvK", "R3K3": "KRvK", "2B1KN2": "KBNvK", "4PK2": "KPvK", "1P6": "KRPvKR"}
failed = 0
for g in games:
    if g["white"] != "A":
        continue
    name = next(v for k, v in names.items() if k in g["opening"])
    # Replay in the console and probe after each of corvanite's moves.
    script = ["c", "setboard " + g["opening"]]
    for i, m in enumerate(g["moves"]):
        script.append(m)
        if i % 2 == 0:
            script.append("probe")
    script.append("q")
    out = subprocess.run([engine], input="\n".join(script) + "\n", capture_output=True, text=True,
                         cwd=work, timeout=120).stdout
    wdl = [int(l.split()[1]) for l in out.splitlines() if l.startswith("WDL:")]
    kept = all(w == -2 for w in wdl)
    ok = g["result"] == "1-0" and g["reason"] == "checkmate" and kept
    failed += not ok
    print("%-7s %s %-10s %3d plies  moves keeping the win: %d/%d%s" %
          (name, g["result"], g["reason"], g["plies"], sum(w == -2 for w in wdl), len(wdl),
           "" if ok else "   <-- FAILED"))
print("converted %d of %d won endings" % (sum(1 for g in games if g["white"] == "A") - failed,
                                          sum(1 for g in games if g["white"] == "A")))
sys.exit(1 if failed else 0)
PY
