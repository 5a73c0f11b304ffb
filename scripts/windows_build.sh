#!/usr/bin/env bash
# Builds build-windows/corvanite.exe with the CMake arguments given. The build
# is optimised at link time and guided by a profile when wine can run its
# training: an instrumented build runs bench/pgo_train.sh under wine, writing
# its profile into the build folder through wine's drive Z: (the Unix root),
# and is built again with it. Without wine, when training fails, or with
# WINDOWS_PGO=0, the plain build, with a line saying why. A profiled build
# newer than every source and build file is kept as it is.
# Usage: JOBS=N WINDOWS_PGO=1 scripts/windows_build.sh CMAKE_ARGS...
set -uo pipefail
cd "$(dirname "$0")/.."
dir=build-windows
exe=$dir/corvanite.exe
stamp=$dir/profiled
jobs=${JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/$dir/wine}"

configure() {  # configure IPO CXX_FLAGS
    cmake --no-warn-unused-cli -S . -B "$dir" "${args[@]}" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION="$1" -DCMAKE_CXX_FLAGS="$2" >/dev/null &&
        cmake --build "$dir" -j "$jobs" --target corvanite
}
args=("$@")

plain() {  # plain REASON
    echo "windows: $1; building without a profile"
    rm -f "$stamp"
    configure OFF "" || exit 1
    exit 0
}

[ "${WINDOWS_PGO:-1}" != 0 ] || plain "WINDOWS_PGO=0"
if [ -f "$exe" ] && [ -f "$stamp" ] &&
    [ -z "$(find src CMakeLists.txt cmake scripts/windows_build.sh bench/pgo_train.sh -newer "$stamp" | head -n 1)" ]; then
    echo "windows: $exe is profiled and up to date"
    exit 0
fi
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || plain "no wine to train with (apt-get install wine wine64)"

rm -f "$stamp"
find "$dir" -name '*.gcda' -path '*/CMakeFiles/*' -delete 2>/dev/null
configure ON "-fprofile-generate -fprofile-update=single" || plain "the instrumented build failed"
echo "windows: training the instrumented build under wine"
timeout 900 bench/pgo_train.sh "$wine" "$exe" || plain "training under wine failed"
[ -n "$(find "$dir" -name '*.gcda' -path '*/CMakeFiles/*' | head -n 1)" ] ||
    plain "training under wine wrote no profile"
configure ON "-fprofile-use -fprofile-correction -Wno-missing-profile" || plain "the profiled build failed"
touch "$stamp"
echo "windows: $exe is profile-guided and optimised at link time"
