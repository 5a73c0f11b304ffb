#!/usr/bin/env bash
# The fast build of a target (scripts/targets.sh), the one recipe behind
# `make pgo`, `make run`, `make install`, `make windows` and `make release`:
# optimised at link time and guided by a profile, built by the target's
# compiler (clang where it builds a faster engine, else g++). An instrumented
# build is trained on `corvanite bench` and the console's perft benchmark (one
# thread, no book, no tablebases), under the target's runner for a foreign
# machine, then built again with the profile. Without a runner, when training fails or
# with PGO=0 it is the link-time-optimised build without a profile, with a
# line saying why (FAST_REQUIRE_PROFILE=1, as `make release` sets it, fails
# instead). The result must print the bench signature. A build that is newer
# than every source and build file and made the same way is kept.
# Usage: JOBS=N PGO=1 scripts/fast_build.sh TARGET DIR
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
. bench/lib.sh
target=$1 dir=$2
Target "$target" || exit 2

# Compiler and linker flags of every fast build, on top of CMake's Release
# flags (-O3 -march=LEVEL), in both phases. Extend them here.
# The engine is one program, not a library: code without position
# independence reaches its tables without the GOT and calls without the PLT
# (faster, paired: docs/measurements.md). Windows' toolchain makes no
# position-independent code to begin with. (Full static linking on top
# measured slower and stays where the target needs it for portability.)
case "$target" in
windows-*) nopie_cxx="" nopie_ld="" ;;
*) nopie_cxx="-fno-pie -fno-plt -fno-semantic-interposition" nopie_ld="-no-pie" ;;
esac
# A static link is never position independent (clang warns of the flag there).
[ -z "$static" ] || nopie_ld=""
# Two builds of one commit give the same binary, wherever the tree is: no
# build path in it (-ffile-prefix-map), and no link time in a Windows header.
repro_cxx="-ffile-prefix-map=$PWD=."
case "$target" in
windows-*) repro_ld="-Wl,--no-insert-timestamp" ;;
*) repro_ld="" ;;
esac
FAST_CXXFLAGS="${FAST_CXXFLAGS-$nopie_cxx} $repro_cxx"
FAST_LDFLAGS="${FAST_LDFLAGS-$nopie_ld} $repro_ld"

# The compiler (targets.sh's cc; FAST_CC=gcc or clang overrides it) and its
# profile: g++ writes .gcda files beside the objects, clang raw profiles that
# llvm-profdata merges into one before the second phase; g++ trains its own
# Windows build under wine. FAST_CXX names the
# compiler itself (OpenBench's CXX=...): its kind and a clang's release follow.
if [ -n "${FAST_CXX:-}" ]; then
    case "$(basename "$FAST_CXX")" in
    *clang*)
        FAST_CC=clang
        release=$("$FAST_CXX" -dumpversion 2>/dev/null || echo "${FAST_CXX##*-}")
        [[ ${release%%.*} =~ ^[0-9]+$ ]] && LLVM=${release%%.*}
        ;;
    *) FAST_CC=gcc ;;
    esac
fi
cc=${FAST_CC:-$cc}
case "$target,$cc" in
windows-*,gcc) toolchain=cmake/mingw-w64-x86_64.cmake trainer="" ;;
esac
profiles=$(realpath -m "$dir")/profile
case "$cc" in
gcc)
    # Only what the clock does not sway: the order in which functions first
    # run (threads race to it) does not order the code, and the bench driver,
    # whose divisions by measured times g++ would profile, is not trained.
    cxx=${FAST_CXX:-} gen="-fprofile-generate -fprofile-update=single -fprofile-exclude-files=searchbench.cpp"
    use="-fprofile-use -fprofile-correction -Wno-missing-profile -fno-profile-reorder-functions"
    ;;
clang)
    cxx=${FAST_CXX:-clang++-$LLVM}
    packages="$packages $cxx=clang-$LLVM llvm-profdata-$LLVM=llvm-$LLVM ld.lld-$LLVM=lld-$LLVM"
    gen="-fprofile-instr-generate"
    use="-fprofile-instr-use=$profiles/corvanite.profdata -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date"
    # The ld.lld of the same release (-fuse-ld=lld alone takes /usr/bin's,
    # which lld-$LLVM does not install).
    FAST_LDFLAGS="-fuse-ld=lld -B/usr/lib/llvm-$LLVM/bin $FAST_LDFLAGS"
    # clang tells ELF's lld the -O3 of link-time optimisation, not MinGW's,
    # whose default is -O2 (lower inlining thresholds).
    case "$target" in windows-*) FAST_LDFLAGS="$FAST_LDFLAGS -Wl,-Xlink=-opt:lldlto=3" ;; esac
    ;;
*)
    echo "unknown compiler $cc" >&2
    exit 2
    ;;
esac

jobs=${JOBS:-$(nproc)}
pgo=${PGO:-1}
bin=$dir/$exe
stamp=$dir/fast-build
[ "$runner" = "${runner#*wine}" ] || export WINEPREFIX="${WINEPREFIX:-$(realpath -m "$dir")/wine}"
scripts/need.sh $packages || exit 1
# clang takes the target's tuning where it knows the processor's name.
if [ "$cc" = clang ] && [ -n "$tune" ]; then
    if echo | "$cxx" -mtune="$tune" -x c++ -fsyntax-only - 2>/dev/null; then
        FAST_CXXFLAGS="-mtune=$tune $FAST_CXXFLAGS"
    else
        echo "$target: $cxx does not know -mtune=$tune; tuning for its own choice"
    fi
fi

way="$target cc=$cc${cxx:+ $cxx} arch=$arch pgo=$pgo cxx=$FAST_CXXFLAGS ld=$static $FAST_LDFLAGS"
if [ -f "$bin" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$way" ] &&
    [ -z "$(find src CMakeLists.txt cmake scripts/fast_build.sh scripts/targets.sh bench/lib.sh -newer "$stamp" | head -n 1)" ]; then
    echo "$target: $bin is up to date"
    exit 0
fi
# A folder configured for another target or compiler starts again.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CORV_FAST_TARGET:STRING=$target $cc${cxx:+ $cxx}" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
fi
rm -f "$stamp"

configure() {  # configure PHASE_FLAGS: configures and builds the engine
    cmake --no-warn-unused-cli -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCORV_TESTS=OFF \
        -DCORV_FAST_TARGET:STRING="$target $cc${cxx:+ $cxx}" -DCORV_ARCH="$arch" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
        ${cxx:+-DCMAKE_CXX_COMPILER="$(command -v "$cxx")"} \
        -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
        -DCMAKE_CXX_FLAGS="$FAST_CXXFLAGS $1" -DCMAKE_EXE_LINKER_FLAGS="$static $FAST_LDFLAGS" >/dev/null &&
        cmake --build "$dir" -j "$jobs" --target corvanite
}

train() {  # trains the instrumented $bin in a scratch folder
    local tmp n path
    path=$(realpath "$bin")
    tmp=$(mktemp -d)
    BenchSettings "$tmp"
    local -x LLVM_PROFILE_FILE="$profiles/%p.profraw"
    (cd "$tmp" && timeout 1800 $runner "$path" bench) | tr -d '\r' | tail -n 1 | tee "$tmp/bench.out"
    grep -q '^Nodes searched: ' "$tmp/bench.out" || { rm -rf "$tmp"; return 1; }
    n=$( (cd "$tmp" && printf 'c\nperft\nq\n' | timeout 1800 $runner "$path") | grep -c "Calculated value")
    rm -rf "$tmp"
    echo "$n perft positions"
    [ "$n" -gt 0 ]
}

profiled() {  # whether training left a profile (clang's merged into one)
    if [ "$cc" = clang ]; then
        compgen -G "$profiles/*.profraw" >/dev/null &&
            llvm-profdata-$LLVM merge -o "$profiles/corvanite.profdata" "$profiles"/*.profraw
    else
        [ -n "$(find "$dir" -name '*.gcda' | head -n 1)" ]
    fi
}

forget() {  # removes the profile of an earlier build
    find "$dir" -name '*.gcda' -delete 2>/dev/null
    rm -rf "$profiles"
}

# A trainer's profile: its instrumented build, trained natively, in DIR/trainer
# (FAST_PROFILE_ONLY=1 stops that build at its merged profile).
trained_by() {
    forget
    # The target's own flags are not the trainer's (FAST_* from the environment is exported).
    env -u FAST_CXXFLAGS -u FAST_LDFLAGS FAST_PROFILE_ONLY=1 JOBS="$jobs" scripts/fast_build.sh "$trainer" "$dir/trainer" &&
        mkdir -p "$profiles" && cp "$dir/trainer/profile/corvanite.profdata" "$profiles/" || return 1
    # Functions are matched by their mangled names, in which Windows spells the
    # 64-bit integers of Linux's (uint64_t, int64_t) as long long: without this
    # remapping most of the engine's functions would find no profile. The
    # remapping misses some and every file-local one, so each also gets a copy
    # under its Windows name.
    case "$target,$trainer" in
    windows-*,linux-*)
        printf 'type m y\ntype l x\n' >"$profiles/lp64-to-llp64.remap"
        use="$use -fprofile-remapping-file=$profiles/lp64-to-llp64.remap"
        llvm-profdata-$LLVM merge --text -o "$profiles/lp64.proftext" "$profiles/corvanite.profdata" &&
            awk -f scripts/llp64_profile.awk "$profiles/lp64.proftext" >"$profiles/llp64.proftext" &&
            llvm-profdata-$LLVM merge -o "$profiles/corvanite.profdata" "$profiles/llp64.proftext" || return 1
        ;;
    esac
}

phase=""
if [ "$pgo" = 0 ]; then
    echo "$target: PGO=0; building without a profile"
elif [ -n "$trainer" ]; then
    if trained_by; then
        echo "$target: profile-guided by the profile of $trainer"
        phase=$use
    else
        echo "$target: $trainer's training failed; building without a profile"
    fi
elif [ -n "$runner" ] && ! command -v "${runner%% *}" >/dev/null; then
    echo "$target: no ${runner%% *} to train with; building without a profile"
else
    forget
    if ! configure "$gen"; then
        echo "$target: the instrumented build failed; building without a profile"
    else
        echo "$target: training the instrumented build${runner:+ under ${runner%% *}}"
        if ! train; then
            echo "$target: training failed; building without a profile"
        elif ! profiled; then
            echo "$target: training wrote no profile; building without a profile"
        else
            phase=$use
        fi
    fi
fi
if [ "${FAST_PROFILE_ONLY:-0}" = 1 ]; then
    [ -n "$phase" ] || exit 1
    echo "$target: profile in $profiles"
    exit 0
fi
if [ -n "$phase" ] && ! configure "$phase"; then
    echo "$target: the profiled build failed (a source changed during training?); building without a profile"
    phase=""
fi
if [ -z "$phase" ]; then
    # A release never ships a build without its profile: it would be slower
    # than the one it names, and not the binary a second build gives.
    if [ "$pgo" != 0 ] && [ "${FAST_REQUIRE_PROFILE:-0}" = 1 ]; then
        echo "$target: no profile, and FAST_REQUIRE_PROFILE=1 asks for one" >&2
        exit 1
    fi
    forget
    configure "" || exit 1
fi
.ci/bench-signature.sh "$bin" $runner || exit 1
echo "$way" >"$stamp"
echo "$target: $bin is optimised at link time$([ -n "$phase" ] && echo ", profile-guided")"
