# Cross-compiles for 64-bit Windows with clang 14 and lld, on the headers and
# libraries of Debian's MinGW-w64 (the -posix g++, whose threads are
# winpthreads). Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64-clang.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIX x86_64-w64-mingw32)
set(CORV_LLVM 14)
find_program(CMAKE_CXX_COMPILER NAMES clang++-${CORV_LLVM} REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_PREFIX})
find_program(CMAKE_AR NAMES llvm-ar-${CORV_LLVM} REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-${CORV_LLVM} REQUIRED)
set(CMAKE_CXX_COMPILER_AR ${CMAKE_AR})
set(CMAKE_CXX_COMPILER_RANLIB ${CMAKE_RANLIB})

# clang finds g++'s runtime in a folder named by the bare version, where
# Debian's MinGW-w64 has 12-posix and 12-win32; a system root of links in the
# build folder names the -posix one so, beside MinGW-w64's headers and libraries.
file(GLOB corv_mingw_gccs LIST_DIRECTORIES true /usr/lib/gcc/${MINGW_PREFIX}/*-posix)
list(SORT corv_mingw_gccs)
list(POP_BACK corv_mingw_gccs corv_mingw_gcc)
if(NOT IS_DIRECTORY "${corv_mingw_gcc}/include/c++")
  message(FATAL_ERROR "no MinGW-w64 -posix g++ runtime under /usr/lib/gcc/${MINGW_PREFIX} (apt-get install g++-mingw-w64-x86-64-posix)")
endif()
get_filename_component(corv_mingw_version ${corv_mingw_gcc} NAME)
string(REGEX REPLACE "-posix$" "" corv_mingw_version ${corv_mingw_version})
set(corv_sysroot ${CMAKE_BINARY_DIR}/mingw-root)
file(MAKE_DIRECTORY ${corv_sysroot}/lib/gcc/${MINGW_PREFIX})
file(CREATE_LINK ${corv_mingw_gcc} ${corv_sysroot}/lib/gcc/${MINGW_PREFIX}/${corv_mingw_version} SYMBOLIC)
file(CREATE_LINK /usr/${MINGW_PREFIX} ${corv_sysroot}/${MINGW_PREFIX} SYMBOLIC)
set(CMAKE_SYSROOT ${corv_sysroot})
set(CMAKE_CXX_STANDARD_LIBRARIES "-pthread")

set(CMAKE_FIND_ROOT_PATH ${corv_sysroot}/${MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable, as with g++ (the C++ runtime and winpthreads
# linked in), linked by the lld of clang's own release.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fuse-ld=lld -B/usr/lib/llvm-${CORV_LLVM}/bin")
