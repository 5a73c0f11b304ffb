# Sourced by the build scripts: what each build target is. Target NAME sets
#   arch       -march level ("" for the compiler's own default)
#   toolchain  CMake toolchain file of a cross compiler, or ""
#   runner     how its binaries run on this x86-64 Linux machine: "" (natively,
#              32-bit x86 too), wine or a qemu user-mode emulator
#   cc         its compiler: gcc, or clang (release LLVM, with its own profile
#              and linker) where it builds the target faster
#   trainer    the target whose instrumented build trains the profile, where
#              the target's own cannot run ("": the target itself)
#   tune       the processor a clang build is tuned for ("" for clang's choice)
#   exe        the binary's file name
#   packages   what scripts/need.sh installs to build and run it
#   static     linker flags of a binary to hand out: its own runtime linked in, no symbols
# local is the developer's machine (-march=native); the others never depend on it.
LLVM=14

# NativeTune: the processor g++ tunes -march=native for ("" without g++).
NativeTune() {
    command -v g++ >/dev/null && g++ -march=native -Q --help=target 2>/dev/null |
        sed -n 's/^[[:space:]]*-mtune=[[:space:]]*\([a-z0-9-]*\).*/\1/p' | head -n 1
}

Target() {
    toolchain="" runner="" cc=gcc tune="" trainer="" exe=corvanite packages="engine" static="-static -s"
    case "$1" in
    # clang 14 with ThinLTO builds a faster x86-64 engine than g++ 12, paired
    # (figures in docs/measurements.md). clang 14 tunes a processor newer than
    # itself as a generic x86-64, so the local build takes the processor g++
    # finds. The x86-64 release builds keep the generic tuning and clang though
    # their perft is slower: the search is what a game uses. The cross builds
    # stay with g++.
    local) arch=native static="" cc=clang tune=$(NativeTune) ;;
    linux-x86-64) arch=x86-64 cc=clang ;;
    linux-x86-64-v2) arch=x86-64-v2 cc=clang ;;
    linux-x86-64-v3) arch=x86-64-v3 cc=clang ;;
    linux-arm64 | linux-armv7 | linux-i686 | linux-s390x)
        local cpu gnu
        case "$1" in
        linux-arm64) cpu=aarch64 gnu=aarch64-linux-gnu arch=armv8-a ;;
        linux-armv7) cpu=arm gnu=arm-linux-gnueabihf arch="" ;;  # Debian's armhf: ARMv7-A, VFPv3
        linux-i686) cpu=i386 gnu=i686-linux-gnu arch="" ;;  # a 32-bit check build
        linux-s390x) cpu=s390x gnu=s390x-linux-gnu arch="" ;;  # a big-endian check build
        esac
        toolchain=cmake/$gnu.cmake
        runner="qemu-$cpu -L /usr/$gnu"
        packages="engine $gnu-g++=g++-$gnu qemu-$cpu=qemu-user file=file"
        # An x86-64 kernel runs 32-bit x86 programs itself (and qemu-i386 stalls
        # some of the test programs here).
        [ "$cpu" != i386 ] || runner="" packages="engine $gnu-g++=g++-$gnu file=file"
        ;;
    # clang for Windows too, on MinGW-w64's headers and libraries. Debian has no
    # profile runtime of clang for Windows (libclang-rt-$LLVM-dev holds Linux's
    # alone), so the Linux build of the same level trains the profile: the same
    # code but for the platform layer, whose calls the profile does not time.
    windows-x86-64-v2 | windows-x86-64-v3)
        arch=${1#windows-}
        cc=clang trainer=linux-$arch
        toolchain=cmake/mingw-w64-x86_64-clang.cmake
        runner=wine exe=corvanite.exe
        packages="engine x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix wine=wine /usr/lib/wine/wine64=wine64"
        ;;
    *)
        echo "unknown target $1" >&2
        return 2
        ;;
    esac
    if [ "$runner" = wine ]; then
        runner=$(command -v wine64 || command -v wine || echo wine)
        export WINEDEBUG=-all
    fi
}
