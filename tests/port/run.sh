#!/usr/bin/env bash
# A build for another system or processor against the Linux x86-64 build, run
# here through its runner (wine, or a qemu user-mode emulator): the same perft
# counts, the same bench signature and search, a UCI session, book moves from a
# real Polyglot book and tablebase probes of real Syzygy files. Outputs must
# match the x86-64 build's byte for byte, line ends apart. The UCI sessions
# run through tests/common/uci_session.py, the book is Debian's gnuchess book;
# the tablebase checks need ../shared's tables and are skipped, saying so,
# without them.
# Usage: tests/port/run.sh TARGET BINARY   (a target of scripts/targets.sh),
#   e.g. tests/port/run.sh linux-arm64 build-arm64/corvanite, after make engine
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/tests/port"
target="$1"
binary="$(realpath "$2")"
linux="$root/build/corvanite"
shared="${CORV_SHARED_DIR:-$root/../shared}"
. "$root/scripts/targets.sh"
Target "$target" || exit 2
"$root/scripts/need.sh" python3=python3 /usr/share/games/gnuchess/book.bin=gnuchess-book || exit 1
read -r -a run <<<"$runner"

[ -n "$runner" ] && ! command -v "${run[0]}" >/dev/null && { echo "FAIL: no ${run[0]} to run $target"; exit 1; }
[ -f "$binary" ] || { echo "FAIL: no $2"; exit 1; }
[ -x "$linux" ] || { echo "FAIL: no $linux (make engine)"; exit 1; }
case "$target" in windows-*) export WINEPREFIX="${WINEPREFIX:-$(dirname "$binary")/wine}" ;; esac

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
failures=""
ok() {
    echo "ok   $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAIL $1"
    failed=$((failed + 1))
    failures="$failures
  $1"
}
skip() { echo "skip $1"; }

# Runs the foreign build in folder $1 with the remaining arguments; standard
# input passes through, CR LF line ends become LF.
win() {
    local dir="$1"
    shift
    (cd "$dir" && "${run[@]}" "$binary" "$@" 2>/dev/null) | tr -d '\r'
}
lin() {
    local dir="$1"
    shift
    (cd "$dir" && "$linux" "$@")
}
# A folder with its own settings: $1 the folder, then [SECTION] key=value lines.
settings() {
    mkdir -p "$1"
    printf '%s\n' "${@:2}" >"$1/corvanite.ini"
}
# Compares the x86-64 output $2 with the foreign output $3 (check name $1) and
# shows the first differences; an empty output never passes.
same() {
    if [ -s "$3" ] && cmp -s "$2" "$3"; then
        ok "$1"
    else
        fail "$1"
        diff "$2" "$3" | head -n 10
    fi
}

"${run[@]}" "$binary" perft 1 >/dev/null 2>&1  # a first start of wine sets up its prefix

# 1. The binary is for its machine and carries its own runtime.
case "$target" in
windows-*)
    objdump="$(command -v x86_64-w64-mingw32-objdump || true)"
    if [ -n "$objdump" ]; then
        dlls="$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
        if echo "$dlls" | grep -qiE 'lib[a-z0-9_+-]*\.dll|mingw'; then
            fail "imports only system DLLs: $dlls"
        else
            ok "imports only system DLLs: $dlls"
        fi
    else
        skip "imported DLLs: no x86_64-w64-mingw32-objdump"
    fi
    ;;
*)
    if command -v file >/dev/null; then
        kind="$(file -b "$binary")"
        case "$target" in
        linux-arm64) machine="ARM aarch64" ;;
        linux-armv7) machine="32-bit LSB .* ARM, EABI5" ;;
        linux-s390x) machine="64-bit MSB .* IBM S/390" ;;
        linux-i686) machine="32-bit LSB .* Intel 80386" ;;
        *) machine="x86-64" ;;
        esac
        if echo "$kind" | grep -qE "$machine" && echo "$kind" | grep -q 'statically linked'; then
            ok "a static binary for its machine: ${kind%%, BuildID*}"
        else
            fail "a static binary for its machine ($machine): $kind"
        fi
    else
        skip "machine of the binary: no file (apt-get install file)"
    fi
    ;;
esac

# 2. Perft from the command line, and the console's perft benchmark.
settings "$work/plain" "[ENGINE]" "Thread=1" "HashSize=16" "HashPawnSize=1" "[BOOK]" "Book=0" "[TABLEBASE]" "Syzygy=0"
perfts=(
    "5 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "5 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
    "4 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
    "4 rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6"
    "4 r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
)
for p in "${perfts[@]}"; do
    read -r depth fen <<<"$p"
    win "$work/plain" perft "$depth" $fen >"$work/perft.win"
    lin "$work/plain" perft "$depth" $fen >"$work/perft.lin"
    same "perft $depth $fen ($(tail -n 1 "$work/perft.lin"))" "$work/perft.lin" "$work/perft.win"
done

# The counts alone: "Running benchmark. . ." has no line end, the first count shares its line.
printf 'c\nperft\nq\n' | win "$work/plain" | grep -oE '(Expected|Calculated) value: +[0-9]+|Total nodes: +[0-9]+' >"$work/bench6.win"
printf 'c\nperft\nq\n' | lin "$work/plain" | grep -oE '(Expected|Calculated) value: +[0-9]+|Total nodes: +[0-9]+' >"$work/bench6.lin"
if [ "$(grep -c 'value:' "$work/bench6.win")" = 12 ] &&
    [ -z "$(paste -d' ' - - <"$work/bench6.win" | grep 'value:' | awk '$3 != $6')" ]; then
    same "console perft benchmark: six counts as expected and as on Linux" "$work/bench6.lin" "$work/bench6.win"
else
    fail "console perft benchmark: six counts as expected"
    cat "$work/bench6.win"
fi

# 3. The search benchmark: the same moves, scores and node counts.
win "$work/plain" bench >"$work/bench.win"
lin "$work/plain" bench >"$work/bench.lin"
sed -e 's/  time .*//' -e '/^Total time/d' -e '/^Nodes\/second/d' "$work/bench.win" >"$work/bench.win.cut"
sed -e 's/  time .*//' -e '/^Total time/d' -e '/^Nodes\/second/d' "$work/bench.lin" >"$work/bench.lin.cut"
same "bench: $(tail -n 1 "$work/bench.win"), each search as on Linux" "$work/bench.lin.cut" "$work/bench.win.cut"
grep -q '^Nodes searched: 18365144$' "$work/bench.win" && ok "bench signature 18365144" ||
    fail "bench signature 18365144"

# 4. A UCI session as a GUI runs it (two search threads).
session="$root/tests/common/uci_session.py"
settings "$work/uci" "[ENGINE]" "Thread=2" "HashSize=16" "HashPawnSize=1" "[BOOK]" "Book=0" "[TABLEBASE]" "Syzygy=0"
if python3 "$session" --quiet -e "$(printf '%q ' "${run[@]}" "$binary")" --cwd "$work/uci" "$here/uci_session.txt" >"$work/uci.out" 2>&1; then
    ok "UCI session: $(tail -n 1 "$work/uci.out")"
else
    fail "UCI session"
    tail -n 20 "$work/uci.out"
fi

# 5. The book: moves from Debian's gnuchess book (the reference data's copy when
# the package is absent), and a listing as on Linux.
book=/usr/share/games/gnuchess/book.bin
[ -f "$book" ] || book="$shared/data/books/gnuchess-book.bin"
if [ -f "$book" ]; then
    settings "$work/book" "[ENGINE]" "Thread=1" "HashSize=16" "HashPawnSize=1" \
        "[BOOK]" "BookFile=book.bin" "Book=1" "RandBook=0" "[TABLEBASE]" "Syzygy=0"
    ln -s "$book" "$work/book/book.bin"
    ln -s "$book" "$work/book/Orrindal_12.9c.bin"  # the console's listing reads this name
    if python3 "$session" --quiet -e "$(printf '%q ' "${run[@]}" "$binary")" --cwd "$work/book" "$here/book_session.txt" >"$work/book.out" 2>&1; then
        ok "book moves in UCI: $(tail -n 1 "$work/book.out")"
    else
        fail "book moves in UCI"
        tail -n 20 "$work/book.out"
    fi
    listing='c\nbook\nsetboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\nbook\nsetboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\nbook\nq\n'
    printf "$listing" | win "$work/book" >"$work/list.win"
    printf "$listing" | lin "$work/book" >"$work/list.lin"
    same "book listings ($(grep -c 'move=' "$work/list.win") entries)" "$work/list.lin" "$work/list.win"
else
    skip "book: no $book"
fi

# 6. Tablebases: probes of mapped Syzygy files, and the self-test over the shared cases.
tables="$shared/syzygy"
cases="$shared/syzygy-cases"
if [ -d "$tables" ] && [ -d "$cases" ]; then
    settings "$work/tb" "[ENGINE]" "Thread=1" "HashSize=16" "HashPawnSize=1" "[BOOK]" "Book=0" \
        "[TABLEBASE]" "Syzygy=1" "dtzPath=syzygy" "wdlPath=syzygy" "SyzygyMen=5"
    ln -s "$tables" "$work/tb/syzygy"
    probes='c\nsetboard 8/8/8/3k4/8/8/1R6/K7 w - - 0 1\nprobe\nsetboard 8/8/4k3/8/2PK4/8/8/8 w - - 0 1\nprobe\nsetboard 8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1\nprobe\nsetboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2\nprobe\nq\n'
    printf "$probes" | win "$work/tb" >"$work/probe.win"
    printf "$probes" | lin "$work/tb" >"$work/probe.lin"
    same "tablebase probes ($(grep -m 1 'Found' "$work/probe.win"))" "$work/probe.lin" "$work/probe.win"
    # A missing DTZ file and an empty WDL file: the same messages as on Linux.
    mkdir "$work/tb/damaged"
    ln -s "$tables/KRvK.rtbw" "$work/tb/damaged/KRvK.rtbw"
    : >"$work/tb/damaged/KQvK.rtbw"
    settings "$work/tb2" "[ENGINE]" "Thread=1" "HashSize=16" "HashPawnSize=1" "[BOOK]" "Book=0" \
        "[TABLEBASE]" "Syzygy=1" "dtzPath=damaged" "wdlPath=damaged" "SyzygyMen=5"
    mv "$work/tb/damaged" "$work/tb2/damaged"
    damaged='c\nsetboard 8/8/8/3k4/8/8/1R6/K7 w - - 0 1\nprobe\nsetboard 8/8/8/3k4/8/8/1Q6/K7 w - - 0 1\nprobe\nq\n'
    printf "$damaged" | win "$work/tb2" >"$work/damaged.win"
    printf "$damaged" | lin "$work/tb2" >"$work/damaged.lin"
    if grep -q '^Could not open damaged/KRvK.rtbz for reading.$' "$work/damaged.win" &&
        grep -q '^Corrupted table.$' "$work/damaged.win"; then
        same "missing and empty table files reported as on Linux" "$work/damaged.lin" "$work/damaged.win"
    else
        fail "missing and empty table files reported"
        grep -E 'Could not|Corrupted|failed' "$work/damaged.win"
    fi

    mkdir "$work/tb/cases"
    cp "$cases"/TestCase_0?.txt "$work/tb/cases/"
    printf 'c\nsyzygy\nq\n' | CORV_TESTSYZYGY_DIR=cases win "$work/tb" >"$work/self.win"
    if grep -q 'Syzygy Test ended.' "$work/self.win" && [ ! -s "$work/tb/cases/ErrorWDL.txt" ] &&
        [ ! -s "$work/tb/cases/ErrorDTZ.txt" ] && [ ! -s "$work/tb/cases/BadFEN.txt" ]; then
        ok "tablebase self-test: $(cat "$cases"/TestCase_0?.txt | wc -l) positions, no error"
    else
        fail "tablebase self-test"
        tail -n 5 "$work/self.win"
        head -n 3 "$work/tb/cases/"Error*.txt "$work/tb/cases/BadFEN.txt" 2>/dev/null
    fi
    # The self-test clears the screen for each file, starting no program: with
    # COMSPEC naming the engine itself, a command interpreter started for a
    # clear would print the banner again. (wine sets COMSPEC for the programs
    # it starts; cmd passes ours on.)
    case "$target" in windows-*)
        exe="Z:${binary//\//\\}"
        printf 'c\nsyzygy\nq\n' | (cd "$work/tb" && CORV_TESTSYZYGY_DIR=cases "${run[@]}" cmd /c "set COMSPEC=$exe&& $exe" 2>/dev/null) |
            tr -d '\r' >"$work/comspec.win"
        banners=$(grep -c 'chess engine by' "$work/comspec.win")
        clears=$(grep -o $'\x1b\\[2J\x1b\\[H' "$work/comspec.win" | wc -l)
        files=$(ls "$work/tb/cases"/TestCase_0?.txt | wc -l)
        if [ "$banners" -eq 1 ] && [ "$clears" -eq "$files" ]; then
            ok "screen clears: $clears escape sequences, no program started"
        else
            fail "screen clears: $clears of $files, the banner $banners times"
        fi
        ;;
    esac
else
    skip "tablebases: no $tables or $cases"
fi

# 7. Settings beside the executable when the working folder has none, in a
# file with CR LF line ends as Windows editors write it. The engine finds its
# own file through the system; under qemu-user that names the emulator.
first="${run[0]:-}"
if [ "$first" = "${first#qemu-}" ]; then
    mkdir -p "$work/installed/bin" "$work/installed/gui"
    cp "$binary" "$work/installed/bin/"
    printf '[ENGINE]\r\nThread=3\r\nHashSize=16\r\n' >"$work/installed/bin/corvanite.ini"
    if echo quit | (cd "$work/installed/gui" && "${run[@]}" "../bin/$(basename "$binary")" 2>/dev/null) | tr -d '\r' |
        grep -q '^Thread allocated for lazySMP: 3$'; then
        ok "settings read from beside $(basename "$binary")"
    else
        fail "settings read from beside $(basename "$binary")"
    fi
else
    skip "settings beside the binary: under qemu-user the binary's own path is the emulator's"
fi

# 8. An output nobody reads any more (a GUI that closed its end) ends the
# engine with status 0 at its first line, its input still open.
closed=$(cd "$work" && python3 -c '
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
i, o = os.pipe()
p = subprocess.Popen(sys.argv[1:], stdin=i, stdout=w, stderr=subprocess.DEVNULL)
os.close(w)
os.close(i)
try:
    print(p.wait(timeout=60))
except subprocess.TimeoutExpired:
    p.kill()
    print("none: still running")' "${run[@]}" "$binary" 2>&1)
if [ "$closed" = 0 ]; then
    ok "a closed output ends the engine with status 0"
else
    fail "a closed output ends the engine with status 0 (status $closed)"
fi

echo "$passed passed, $failed failed$failures"
[ "$failed" -eq 0 ]
