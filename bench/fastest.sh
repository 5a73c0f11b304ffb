#!/bin/sh
# Prints the fastest engine build that is up to date: build-pgo/corvanite
# when it exists and is newer than every source and build file, else
# build/corvanite. Run from the repository root (the Makefile does).
pgo=build-pgo/corvanite
if [ -x "$pgo" ] && [ -z "$(find src CMakeLists.txt -newer "$pgo" 2>/dev/null | head -n 1)" ]; then
    echo "$pgo"
else
    echo build/corvanite
fi
