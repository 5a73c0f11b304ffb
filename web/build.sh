#!/usr/bin/env bash
# Builds the browser edition: the engine with Debian's emscripten in build-web/,
# then dist/web/ (the engine, the page, the shipped settings) and the npm
# package dist/corvanite-wasm-VERSION.tgz (web/build.mjs).
#   web/build.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}

# Debian's emscripten finds its acorn parser only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCORV_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$jobs" --target corvanite

# The page's libraries and the tests' tools, as package-lock.json pins them.
if [ ! web/node_modules/.package-lock.json -nt web/package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi

node web/build.mjs
