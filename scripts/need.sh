#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are there. Missing ones are
# installed with apt-get when we are root; otherwise one line names them and
# the task stops.
#   scripts/need.sh engine          cmake, g++ (the fast build adds clang's packages)
#   scripts/need.sh test            the engine's, GoogleTest, python3 and Debian's gnuchess book
#   scripts/need.sh PROBE=PACKAGE   any other: a command name or an absolute file path
set -euo pipefail

need=()
check() {  # check PROBE PACKAGE
    case "$1" in
        /*) [ -e "$1" ] || need+=("$2") ;;
        *) command -v "$1" >/dev/null 2>&1 || need+=("$2") ;;
    esac
}
for task in "$@"; do
    case "$task" in
        engine) check cmake cmake; check g++ g++ ;;
        test)
            check cmake cmake; check g++ g++; check /usr/include/gtest/gtest.h libgtest-dev; check python3 python3
            check /usr/share/games/gnuchess/book.bin gnuchess-book  # a real book for the book tests
            ;;
        *=*) check "${task%%=*}" "${task#*=}" ;;
        *) echo "need.sh: unknown task $task" >&2; exit 2 ;;
    esac
done
[ ${#need[@]} -eq 0 ] && exit 0
mapfile -t need < <(printf '%s\n' "${need[@]}" | sort -u)

if [ "$(id -u)" -ne 0 ]; then
    echo "corvanite needs these Debian packages: ${need[*]} (install them with: sudo apt-get install ${need[*]})" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing ${need[*]} ..."
# A fresh machine may have no package lists yet: update once when the first try fails.
apt-get install -y -q "${need[@]}" >/dev/null 2>&1 || { apt-get update -q >/dev/null && apt-get install -y -q "${need[@]}" >/dev/null; }
