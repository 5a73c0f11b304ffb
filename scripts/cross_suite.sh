#!/usr/bin/env bash
# The test suite of a cross build, run under the target's emulator (the toolchain
# file names it; GoogleTest is compiled from Debian's sources for the target).
# Tests that start the engine binary are left out: tests/port/run.sh checks the
# binary itself.
# Usage: JOBS=N scripts/cross_suite.sh TARGET DIR
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
Target "$1"
dir=$2
jobs=${JOBS:-$(nproc)}
scripts/need.sh $packages /usr/src/googletest/CMakeLists.txt=libgtest-dev
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCORV_ARCH="$arch" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE engine
