# Builds for WebAssembly with Debian's emscripten (a browser, or node). Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCORV_TESTS=OFF
# cmake/web.cmake then links corvanite.js, corvanite.wasm and the pthread worker.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The engine's threads are pthreads on web workers over shared memory.
set(CMAKE_CXX_FLAGS_INIT "-pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread")
set(THREADS_PREFER_PTHREAD_FLAG ON)
