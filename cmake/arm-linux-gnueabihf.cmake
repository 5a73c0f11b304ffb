# Cross-compiles for 32-bit ARM Linux (armhf) with Debian's g++-arm-linux-gnueabihf. Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
# Its binaries run here under qemu-user.
set(CORV_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${CORV_TRIPLE})
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
