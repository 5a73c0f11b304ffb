# Build, run and test corvanite. `make run` starts the engine in the repository
# root so that it reads the repository's own corvanite.ini. `make run` and
# `make test` first install the Debian packages they need (scripts/need.sh).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The binary `make run` starts: the profile-guided build when it is up to date.
RUN_BINARY ?= $(shell bench/fastest.sh)

.PHONY: build engine run test asan tsan bench clean install uninstall

# The engine and every test program.
build:
	@scripts/need.sh test
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

# The engine alone: GoogleTest is not needed for it.
engine:
	@scripts/need.sh engine
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS) --target corvanite

run: engine
	./$(RUN_BINARY)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The binary and the shipped settings side by side in PREFIX/lib/corvanite
# (the engine reads the settings beside its binary when the working folder has
# none), a link in PREFIX/bin. Settings already installed are kept.
install: engine
	install -d $(DESTDIR)$(PREFIX)/lib/corvanite $(DESTDIR)$(PREFIX)/bin
	install -m 755 build/corvanite $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite
	@if [ -e $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini ]; then \
	    echo "kept $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini"; \
	else install -m 644 corvanite.ini $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini; fi
	ln -sf ../lib/corvanite/corvanite $(DESTDIR)$(PREFIX)/bin/corvanite

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/corvanite $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite
	@echo "left $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini in place"

asan:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

tsan:
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R 'Search|Smp|Uci|Thread|Tablebase'

bench: build
	./build/corvanite bench

clean:
	rm -rf build build-asan build-tsan build-pgo

# Formatting: one pinned clang-format (Debian's clang-format-14) over every tracked C++ file.
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

.PHONY: format format-check

format:
	@scripts/need.sh $(CLANG_FORMAT)=clang-format-14
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@scripts/need.sh $(CLANG_FORMAT)=clang-format-14
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# The engine optimised at link time and guided by a profile, in build-pgo: an
# instrumented build is trained on `corvanite bench` and the perft benchmark,
# then built again with the profile. Same search, same bench signature.
PGO_CMAKE = -S . -B build-pgo -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON

.PHONY: pgo

pgo:
	@scripts/need.sh engine
	@rm -rf build-pgo
	@cmake $(PGO_CMAKE) -DCMAKE_CXX_FLAGS="-fprofile-generate -fprofile-update=single" >/dev/null
	@cmake --build build-pgo -j $(JOBS) --target corvanite
	bench/pgo_train.sh build-pgo/corvanite
	@cmake $(PGO_CMAKE) -DCMAKE_CXX_FLAGS="-fprofile-use -fprofile-correction -Wno-missing-profile" >/dev/null
	@cmake --build build-pgo -j $(JOBS) --target corvanite
	@cd build-pgo && ./corvanite bench | tail -n 1

# Fuzzing: libFuzzer targets built with clang-14 (ASan + UBSan, asserts on) into build-fuzz.
# `make fuzz` builds them and replays every seed corpus once; bench/fuzz.sh SECONDS fuzzes.
FUZZ_TARGETS = fen ini book syzygy console uci

.PHONY: fuzz fuzz-build

fuzz-build:
	@scripts/need.sh test clang++-14=clang-14 \
	  /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a=libclang-rt-14-dev
	@CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz_$$t: replaying $$(ls fuzz/corpus/$$t | wc -l) inputs"; \
	  ./build-fuzz/fuzz/fuzz_$$t -runs=0 -close_fd_mask=1 -artifact_prefix=build-fuzz/ fuzz/corpus/$$t \
	    2>build-fuzz/fuzz_$$t.log \
	    || { cat build-fuzz/fuzz_$$t.log; exit 1; }; \
	done; echo "fuzz: every corpus input ran clean"

# Releases for other machines, at the portable x86-64-v2 level (-march=native
# stays with the local build): build-release/corvanite for Linux, and
# build-windows/corvanite.exe, one statically linked Windows console program
# cross-built with MinGW-w64. `make windows-test` checks the Windows build
# under wine against the Linux build.
RELEASE_CMAKE = -DCMAKE_BUILD_TYPE=Release -DCORV_ARCH=x86-64-v2 -DCORV_TESTS=OFF

.PHONY: release windows windows-test clean-release

release:
	@cmake -S . -B build-release $(RELEASE_CMAKE) \
	    -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -static-libgcc" >/dev/null
	@cmake --build build-release -j $(JOBS) --target corvanite

WINDOWS_NEEDS = x86_64-w64-mingw32-g++-posix=g++-mingw-w64-x86-64-posix
WINE_NEEDS = wine=wine /usr/lib/wine/wine64=wine64 python3=python3

# The shipped exe is profile-guided, trained under wine (scripts/windows_build.sh);
# WINDOWS_PGO=0 builds it plainly, as does any failure of wine or of the training.
WINDOWS_PGO ?= 1

windows:
	@scripts/need.sh engine $(WINDOWS_NEEDS)
	@[ "$(WINDOWS_PGO)" = 0 ] || scripts/need.sh $(WINE_NEEDS) || true
	@JOBS=$(JOBS) WINDOWS_PGO=$(WINDOWS_PGO) scripts/windows_build.sh $(RELEASE_CMAKE) \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

windows-test: windows engine
	@scripts/need.sh $(WINE_NEEDS)
	tests/windows/run.sh

clean: clean-release
clean-release:
	rm -rf build-release build-windows
