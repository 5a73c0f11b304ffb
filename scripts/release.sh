#!/usr/bin/env bash
# The release set in dist/: for each target an archive holding the binary, its
# corvanite.ini (for Windows with Windows paths and line ends), LICENSE, the
# README and WHICH-BUILD.txt (which archive suits which processor); Debian
# packages for amd64 (the three x86-64 builds and a launcher that starts the
# fastest one the processor runs) and arm64; SHA256SUMS over all of them.
# Every binary is the fast build of its target (scripts/fast_build.sh: built
# for its processor level only, profile-guided, checked against the bench
# signature). Archives and packages carry the commit's time, sorted names and
# no owner, so that the same binaries give the same files.
# Usage: JOBS=N scripts/release.sh [TARGET...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux-x86-64-v3 linux-x86-64-v2 linux-x86-64 linux-arm64 linux-armv7
    windows-x86-64-v3 windows-x86-64-v2)
scripts/need.sh zip=zip dpkg-deb=dpkg g++=g++ qemu-x86_64=qemu-user
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
commit=$(git rev-parse --short=8 HEAD 2>/dev/null || echo 0)
version=0.$(date -u -d "@$epoch" +%Y%m%d).$commit
maintainer="corvanite developers <corvanite@users.noreply.example.org>"
export SOURCE_DATE_EPOCH=$epoch TZ=UTC

rm -rf dist
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The shipped settings for Windows: files by full Windows paths, CR LF line ends.
WindowsIni() {
    sed -e 's|^; Debian.s gnuchess-book package installs this one\.$|; Name files by full paths (/ and \\ both work): GUIs start engines in folders of their own.|' \
        -e 's|^BookFile=.*|BookFile=C:/Engines/corvanite/book.bin|' \
        -e 's|^dtzPath=$|dtzPath=C:/Syzygy|' -e 's|^wdlPath=$|wdlPath=C:/Syzygy|' \
        -e 's|$|\r|' corvanite.ini
}

# The amd64 package's launcher, for the x86-64 baseline (scripts/launcher.cpp),
# checked on processors that qemu models: beside it, scripts named as the
# builds print their level, so its choice shows.
Launcher() {
    local out=build-release/launcher cpu want got b
    mkdir -p "$out/check"
    g++ -std=c++20 -O2 -march=x86-64 -Wall -Wextra -static -s -ffile-prefix-map="$PWD"=. \
        scripts/launcher.cpp -o "$out/corvanite"
    cp "$out/corvanite" "$out/check/corvanite"
    for b in x86-64 x86-64-v2 x86-64-v3; do
        printf '#!/bin/sh\necho %s\n' "$b" >"$out/check/corvanite-$b"
        chmod +x "$out/check/corvanite-$b"
    done
    for cpu in qemu64=x86-64 Nehalem=x86-64-v2 EPYC-Rome=x86-64-v2 Haswell=x86-64-v3 EPYC-Milan=x86-64-v3; do
        want=${cpu#*=} cpu=${cpu%=*}
        got=$(qemu-x86_64 -cpu "$cpu" "$out/check/corvanite" 2>/dev/null)
        [ "$got" = "$want" ] || { echo "release: the launcher starts $got on a $cpu, not $want" >&2; return 1; }
    done
    echo "release: the launcher starts x86-64 on qemu64, v2 on Nehalem and EPYC-Rome, v3 on Haswell and EPYC-Milan"
}

# The package's copyright file, in Debian's machine-readable form.
Copyright() {
    cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: corvanite
Upstream-Contact: $maintainer

Files: *
Copyright: $(date -u -d "@$epoch" +%Y) corvanite developers
License: GPL-3+

License: GPL-3+
 This program is free software: you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation, either version 3 of the License, or
 (at your option) any later version.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 3 can be found in "/usr/share/common-licenses/GPL-3".
EOF
}

# The package's manual page (section 6, games).
ManPage() {
    cat <<'EOF'
.TH CORVANITE 6 "" "corvanite" "Games"
.SH NAME
corvanite \- UCI chess engine
.SH SYNOPSIS
.B corvanite
.br
.B corvanite perft
.I DEPTH
.RI [ FEN ]
.br
.B corvanite bench
.RI [ DEPTH ]
.br
.B corvanite \-\-version
.SH DESCRIPTION
.B corvanite
plays chess for a GUI over the UCI protocol, or for a person in its console.
At start it waits for one line:
.B uci
for UCI mode,
.B console
for the console,
.B quit
to end.
.B perft
counts the moves to a depth,
.B bench
runs a fixed search benchmark, and both end with a line "Nodes searched: N".
.PP
On x86\-64 it starts the fastest of the builds in /usr/lib/corvanite that the
processor runs; run one of them by its path to choose it by hand.
.SH FILES
.TP
.I ./corvanite.ini
the settings, when the folder the engine starts in holds them
.TP
.I /etc/corvanite/corvanite.ini
the settings otherwise: threads, hash size, book, tablebases, time
.SH SEE ALSO
/usr/share/doc/corvanite/README.md
EOF
}

# Debian package ARCH BUILD...: one build as /usr/lib/corvanite/corvanite, or
# each build under its level's name beside the launcher that starts the
# fastest; links in /usr/bin and /usr/games; the settings in /etc/corvanite (a conffile);
# copyright, changelog and README in /usr/share/doc/corvanite; a manual page.
Deb() {
    local arch=$1 root=$stage/deb-$1 doc b
    shift
    doc=$root/usr/share/doc/corvanite
    mkdir -p "$root/DEBIAN" "$root/usr/lib/corvanite" "$root/usr/bin" "$root/etc/corvanite" "$doc" \
        "$root/usr/share/lintian/overrides"
    if [ $# = 1 ]; then
        install -m 755 "$1" "$root/usr/lib/corvanite/corvanite"
    else
        for b in "$@"; do install -m 755 "build-release/$b/corvanite" "$root/usr/lib/corvanite/corvanite-${b#linux-}"; done
        Launcher
        install -m 755 build-release/launcher/corvanite "$root/usr/lib/corvanite/corvanite"
    fi
    install -m 644 corvanite.ini "$root/etc/corvanite/corvanite.ini"
    # In /usr/games with the other games, and in /usr/bin where scripts look.
    mkdir -p "$root/usr/games"
    ln -s ../lib/corvanite/corvanite "$root/usr/bin/corvanite"
    ln -s ../lib/corvanite/corvanite "$root/usr/games/corvanite"
    install -m 644 README.md "$doc/README.md"
    mkdir -p "$root/usr/share/man/man6"
    ManPage | gzip -n -9 >"$root/usr/share/man/man6/corvanite.6.gz"
    chmod 644 "$root/usr/share/man/man6/corvanite.6.gz"
    Copyright >"$doc/copyright"
    printf 'corvanite (%s) unstable; urgency=medium\n\n  * The release of commit %s.\n\n -- %s  %s\n' \
        "$version" "$commit" "$maintainer" "$(date -u -R -d "@$epoch")" | gzip -n -9 >"$doc/changelog.gz"
    # Self-contained binaries on purpose: the same bits as the release archives'.
    for b in "$root"/usr/lib/corvanite/*; do
        echo "corvanite: statically-linked-binary [usr/lib/corvanite/${b##*/}]"
    done >"$root/usr/share/lintian/overrides/corvanite"
    chmod 644 "$doc"/* "$root/usr/share/lintian/overrides/corvanite"
    cat >"$root/DEBIAN/control" <<EOF
Package: corvanite
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -k -s --apparent-size "$root" --exclude=DEBIAN | cut -f1)
Section: games
Priority: optional
Description: UCI chess engine
 corvanite plays chess through the UCI protocol in any chess GUI, with
 Polyglot opening books and Syzygy endgame tables. It reads its settings
 from /etc/corvanite/corvanite.ini, unless the folder it starts in holds
 a corvanite.ini.
EOF
    echo /etc/corvanite/corvanite.ini >"$root/DEBIAN/conffiles"
    (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | LC_ALL=C sort | xargs md5sum) \
        >"$root/DEBIAN/md5sums"
    find "$root" -exec touch -h -d "@$epoch" {} +
    dpkg-deb --root-owner-group -Zxz --build "$root" "dist/corvanite_${version}_$arch.deb" >/dev/null
    echo "release: dist/corvanite_${version}_$arch.deb packed"
}

for t in "${targets[@]}"; do
    Target "$t"
    FAST_REQUIRE_PROFILE=1 JOBS=${JOBS:-$(nproc)} scripts/fast_build.sh "$t" "build-release/$t"
    name=corvanite-$t
    dir=$stage/$name
    mkdir -p "$dir"
    install -m 755 "build-release/$t/$exe" "$dir/$exe"
    install -m 644 LICENSE README.md scripts/WHICH-BUILD.txt "$dir/"
    case "$t" in
    windows-*) WindowsIni >"$dir/corvanite.ini" && chmod 644 "$dir/corvanite.ini" ;;
    *) install -m 644 corvanite.ini "$dir/" ;;
    esac
    find "$dir" -exec touch -d "@$epoch" {} +
    case "$t" in
    windows-*) (cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -D "$OLDPWD/dist/$name.zip" -@) ;;
    *) tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$name" |
        gzip -n -9 >"dist/$name.tar.gz" ;;
    esac
    echo "release: dist/$name packed"
done

# The packages, of whichever of their builds were made.
has() { [[ " ${targets[*]} " == *" $1 "* ]]; }
if has linux-x86-64 && has linux-x86-64-v2 && has linux-x86-64-v3; then
    Deb amd64 linux-x86-64 linux-x86-64-v2 linux-x86-64-v3
fi
if has linux-arm64; then Deb arm64 build-release/linux-arm64/corvanite; fi
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds"
(cd dist && ls -l)
