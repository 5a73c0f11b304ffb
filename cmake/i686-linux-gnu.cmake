# Cross-compiles for Linux on 32-bit x86 (i686) with Debian's g++-i686-linux-gnu. Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# An x86-64 Linux kernel runs its binaries; those linked to the C library load it
# from /usr/i686-linux-gnu, through that library's loader.
set(CORV_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/${CORV_TRIPLE}/lib/ld-linux.so.2 --library-path /usr/${CORV_TRIPLE}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
