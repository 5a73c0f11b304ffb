# Cross-compiles for Linux on aarch64 with Debian's g++-aarch64-linux-gnu. Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# Its binaries run here under qemu-user.
set(CORV_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${CORV_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
