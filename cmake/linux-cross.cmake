# What every Linux cross toolchain here shares: Debian's CORV_TRIPLE-g++ (and
# -gcc, for GoogleTest's sources) and that triple's root for libraries and
# headers. The including file sets CORV_TRIPLE, CMAKE_SYSTEM_PROCESSOR and
# CMAKE_CROSSCOMPILING_EMULATOR (how test programs run on this machine).
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${CORV_TRIPLE}-g++ ${CORV_TRIPLE}-g++-12 REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${CORV_TRIPLE}-gcc ${CORV_TRIPLE}-gcc-12)

set(CMAKE_FIND_ROOT_PATH /usr/${CORV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
