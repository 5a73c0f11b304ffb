# Cross-compiles for Linux on s390x with Debian's g++-s390x-linux-gnu. Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# Its binaries run here under qemu-user.
set(CORV_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${CORV_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
