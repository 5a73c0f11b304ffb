#!/usr/bin/env bash
# The release set in dist/: for each target an archive holding the binary, the
# shipped corvanite.ini, the README and WHICH-BUILD.txt (which archive suits
# which processor); Debian packages of the Linux x86-64-v2 and ARM64 builds;
# SHA256SUMS over all of them. Every binary is the fast build of its target
# (scripts/fast_build.sh: built for its processor level only, profile-guided
# where its runner can train it, checked against the bench signature). The
# archives carry the commit's time and sorted names, so that the same binaries
# give the same archives.
# Usage: JOBS=N scripts/release.sh [TARGET...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux-x86-64-v3 linux-x86-64-v2 linux-x86-64 linux-arm64 linux-armv7
    windows-x86-64-v3 windows-x86-64-v2)
scripts/need.sh zip=zip dpkg-deb=dpkg
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
version=0.$(date -u -d "@$epoch" +%Y%m%d).$(git rev-parse --short=8 HEAD 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH=$epoch

rm -rf dist
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Debian package ARCH BINARY: the binary and the settings in /usr/lib/corvanite, a link in /usr/bin.
deb() {
    local root=$stage/deb-$1
    mkdir -p "$root/DEBIAN" "$root/usr/lib/corvanite" "$root/usr/bin" "$root/usr/share/doc/corvanite"
    install -m 755 "$2" "$root/usr/lib/corvanite/corvanite"
    install -m 644 corvanite.ini "$root/usr/lib/corvanite/corvanite.ini"
    ln -s ../lib/corvanite/corvanite "$root/usr/bin/corvanite"
    install -m 644 README.md "$root/usr/share/doc/corvanite/README.md"
    cat >"$root/DEBIAN/control" <<EOF
Package: corvanite
Version: $version
Architecture: $1
Maintainer: corvanite developers
Section: games
Priority: optional
Description: UCI chess engine
 corvanite plays chess through the UCI protocol in any chess GUI, with
 Polyglot opening books and Syzygy endgame tables.
EOF
    echo /usr/lib/corvanite/corvanite.ini >"$root/DEBIAN/conffiles"
    find "$root" -exec touch -h -d "@$epoch" {} +
    dpkg-deb --root-owner-group -Zxz --build "$root" "dist/corvanite_${version}_$1.deb" >/dev/null
}

for t in "${targets[@]}"; do
    Target "$t"
    JOBS=${JOBS:-$(nproc)} scripts/fast_build.sh "$t" "build-release/$t"
    name=corvanite-$t
    dir=$stage/$name
    mkdir -p "$dir"
    install -m 755 "build-release/$t/$exe" "$dir/$exe"
    install -m 644 corvanite.ini README.md scripts/WHICH-BUILD.txt "$dir/"
    find "$dir" -exec touch -d "@$epoch" {} +
    case "$t" in
    windows-*) (cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -D "$OLDPWD/dist/$name.zip" -@) ;;
    *) tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$name" |
        gzip -n -9 >"dist/$name.tar.gz" ;;
    esac
    case "$t" in
    linux-x86-64-v2) deb amd64 "$dir/$exe" ;;
    linux-arm64) deb arm64 "$dir/$exe" ;;
    esac
    echo "release: dist/$name packed"
done
(cd dist && sha256sum -- * >SHA256SUMS)
echo "release: dist/ holds"
(cd dist && ls -l)
