# Build, run and test corvanite; `make help` lists the targets. Each target
# first installs the Debian packages it needs (scripts/need.sh). `make run`
# starts the engine in the repository root so that it reads the repository's
# own corvanite.ini.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The LLVM release of the pinned clang-format and of the fuzzing compiler.
LLVM = 14

.PHONY: help build engine pgo run test install uninstall asan tsan bench clean

help: ## this list
	@echo "make TARGET [JOBS=N] [PREFIX=...], where TARGET is one of:"
	@sed -n 's/^\([a-z0-9-]*\):.*## \(.*\)/  \1\t\2/p' $(MAKEFILE_LIST) | expand -t 18

# The developer's quick build: the engine and every test program, for this
# machine's processor (-march=native), without link-time optimisation.
build: ## the engine and the tests in build/ (quick, for development)
	@scripts/need.sh test
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

engine: ## the engine alone in build/ (no GoogleTest needed)
	@scripts/need.sh engine
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS) --target corvanite

# The fastest binary for this machine, build-pgo/corvanite: optimised at link
# time and guided by a profile (scripts/fast_build.sh, the one recipe of every
# fast build). Same search, same bench signature.
pgo: ## the fastest engine for this machine in build-pgo/ (profile-guided)
	@JOBS=$(JOBS) scripts/fast_build.sh local build-pgo

# OpenBench's workers build with `make -j EXE=NAME [CXX=COMPILER]` and run
# `NAME bench`: with EXE set, plain `make` builds the fastest engine there,
# by that compiler (its own folder build-pgo-COMPILER), else as `make pgo`.
ifdef EXE
.DEFAULT_GOAL := openbench
endif
ifeq ($(origin CXX),default)
OB_DIR = build-pgo
else
OB_DIR = build-pgo-$(notdir $(CXX))
endif

.PHONY: openbench
openbench: ## the fastest engine at EXE=PATH, built by CXX=COMPILER (how OpenBench builds)
	@[ -n "$(EXE)" ] || { echo "make openbench: name the engine's path with EXE=PATH" >&2; exit 2; }
	@JOBS=$(JOBS) $(if $(filter-out default,$(origin CXX)),FAST_CXX='$(CXX)') scripts/fast_build.sh local $(OB_DIR)
	@mkdir -p "$(dir $(EXE))" && cp $(OB_DIR)/corvanite "$(EXE)" && echo "$(EXE): built by $(OB_DIR)"

run: pgo ## start the fastest engine here, with the repository's corvanite.ini
	./build-pgo/corvanite

# ctest over the suite in folder $(1) (more ctest arguments in $(2)), then the
# count of skipped tests and their reasons, and one closing line.
define run-tests
@status=0; ctest --test-dir $(1) --output-on-failure -j $(JOBS) --output-junit ctest.xml $(2) || status=$$?; \
  python3 tests/summary.py $(1)/ctest.xml; exit $$status
endef

test: build ## every test
	$(call run-tests,build)

# The binary and the shipped settings side by side in PREFIX/lib/corvanite
# (the engine reads the settings beside its binary when the working folder has
# none), a link in PREFIX/bin. Settings already installed are kept.
install: pgo ## the fastest engine into PREFIX/lib/corvanite, linked from PREFIX/bin
	install -d $(DESTDIR)$(PREFIX)/lib/corvanite $(DESTDIR)$(PREFIX)/bin
	install -m 755 build-pgo/corvanite $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite
	@if [ -e $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini ]; then \
	    echo "kept $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini"; \
	else install -m 644 corvanite.ini $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini; fi
	ln -sf ../lib/corvanite/corvanite $(DESTDIR)$(PREFIX)/bin/corvanite

uninstall: ## remove what install put there (the settings stay)
	rm -f $(DESTDIR)$(PREFIX)/bin/corvanite $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite
	@echo "left $(DESTDIR)$(PREFIX)/lib/corvanite/corvanite.ini in place"

asan: ## every test under the address and undefined-behaviour sanitizers
	@scripts/need.sh test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	$(call run-tests,build-asan)

tsan: ## the threaded tests under the thread sanitizer
	@scripts/need.sh test
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	$(call run-tests,build-tsan,-R 'Search|Smp|Uci|Thread|Tablebase')

bench: engine ## the bench signature of build/corvanite
	cd build && ./corvanite bench

# Every folder a target here builds in, and the release set.
BUILD_DIRS = build build-asan build-tsan build-pgo build-pgo-* build-fuzz build-clang build-windows build-web \
  build-release $(foreach t,arm64 armv7 i686 s390x,build-$(t) build-$(t)-suite) dist

clean: ## remove every build folder and dist/
	rm -rf $(BUILD_DIRS)

# Formatting: one pinned clang-format (Debian's) over every tracked C++ file.
CLANG_FORMAT ?= clang-format-$(LLVM)
# Outside a git work tree (a source archive) every C++ file of the source folders.
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h' 2>/dev/null || \
  find src tests fuzz scripts bench -name '*.cpp' -o -name '*.h')

.PHONY: format format-check

format: ## format the C++ sources with the pinned clang-format
	@scripts/need.sh $(CLANG_FORMAT)=clang-format-$(LLVM)
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check: ## fail when a C++ source is not formatted
	@scripts/need.sh $(CLANG_FORMAT)=clang-format-$(LLVM)
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)

# The other compiler: the engine and the tests built with clang, warnings as errors.
CLANG ?= clang++-$(LLVM)
CLANG_NEEDS = $(CLANG)=clang-$(LLVM)

.PHONY: clang

clang: ## build and test with clang, warnings as errors, in build-clang/
	@scripts/need.sh test $(CLANG_NEEDS)
	@CXX=$(CLANG) cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-Werror >/dev/null
	@cmake --build build-clang -j $(JOBS)
	$(call run-tests,build-clang)

# Fuzzing: libFuzzer targets built with clang (ASan + UBSan, asserts on) into build-fuzz.
# `make fuzz` builds them and replays every seed corpus once; `make fuzz-explore` then
# fuzzes every target at once for FUZZ_SECONDS from a copy of its corpus (scripts/fuzz.sh).
FUZZ_TARGETS = fen ini book syzygy console uci
FUZZ_NEEDS = $(CLANG_NEEDS) /usr/share/doc/libclang-rt-$(LLVM)-dev=libclang-rt-$(LLVM)-dev
FUZZ_SECONDS ?= 60

.PHONY: fuzz fuzz-build fuzz-explore

fuzz-build: ## the fuzz targets in build-fuzz/
	@scripts/need.sh test $(FUZZ_NEEDS)
	@CXX=$(CLANG) cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build ## replay every fuzz corpus once
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz_$$t: replaying $$(ls fuzz/corpus/$$t | wc -l) inputs"; \
	  ./build-fuzz/fuzz/fuzz_$$t -runs=0 -close_fd_mask=1 -artifact_prefix=build-fuzz/ fuzz/corpus/$$t \
	    2>build-fuzz/fuzz_$$t.log \
	    || { cat build-fuzz/fuzz_$$t.log; exit 1; }; \
	done; echo "fuzz: every corpus input ran clean"

fuzz-explore: fuzz-build ## fuzz every target at once for FUZZ_SECONDS (default 60)
	@scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Builds for other machines (scripts/targets.sh names them), each for its own
# processor level, never -march=native, through the same recipe as `make pgo`.
# The profile is trained under wine for Windows and under qemu-user for Linux
# on other processors. `make TARGET-test` checks a build against the x86-64
# build of this machine (tests/port/run.sh) and, for Linux, runs the test
# suite built for that processor under qemu (scripts/cross_suite.sh).
.PHONY: release windows windows-test arm64 arm64-test armv7 armv7-test i686 i686-test s390x s390x-test

release: ## the release set in dist/: archives, .deb, SHA256SUMS
	@JOBS=$(JOBS) scripts/release.sh

# WINDOWS_PGO=0 builds the Windows exe without a profile.
WINDOWS_PGO ?= 1

windows: ## build-windows/corvanite.exe (x86-64-v2, profile trained under wine)
	@JOBS=$(JOBS) PGO=$(WINDOWS_PGO) scripts/fast_build.sh windows-x86-64-v2 build-windows

windows-test: windows engine ## the Windows build under wine against build/corvanite
	tests/port/run.sh windows-x86-64-v2 build-windows/corvanite.exe

arm64: ## build-arm64/corvanite for 64-bit ARM Linux (profile trained under qemu)
	@JOBS=$(JOBS) scripts/fast_build.sh linux-arm64 build-arm64

arm64-test: arm64 engine ## the ARM64 build and suite under qemu against build/corvanite
	tests/port/run.sh linux-arm64 build-arm64/corvanite
	@JOBS=$(JOBS) scripts/cross_suite.sh linux-arm64 build-arm64-suite

armv7: ## build-armv7/corvanite for 32-bit ARM Linux (armhf)
	@JOBS=$(JOBS) scripts/fast_build.sh linux-armv7 build-armv7

armv7-test: armv7 engine ## the 32-bit ARM build and suite under qemu
	tests/port/run.sh linux-armv7 build-armv7/corvanite
	@JOBS=$(JOBS) scripts/cross_suite.sh linux-armv7 build-armv7-suite

# Check builds, without a profile: 32-bit x86 (word size) and s390x (byte
# order: books and tables are read byte by byte, whatever the machine's order).
i686: ## build-i686/corvanite for 32-bit x86 Linux (a check build)
	@JOBS=$(JOBS) PGO=0 scripts/fast_build.sh linux-i686 build-i686

i686-test: i686 engine ## the 32-bit x86 build and suite (run natively)
	tests/port/run.sh linux-i686 build-i686/corvanite
	@JOBS=$(JOBS) scripts/cross_suite.sh linux-i686 build-i686-suite

s390x: ## build-s390x/corvanite for big-endian s390x Linux (a check build)
	@JOBS=$(JOBS) PGO=0 scripts/fast_build.sh linux-s390x build-s390x

s390x-test: s390x engine ## the big-endian build and suite under qemu
	tests/port/run.sh linux-s390x build-s390x/corvanite
	@JOBS=$(JOBS) scripts/cross_suite.sh linux-s390x build-s390x-suite

# The browser edition: the engine as WebAssembly (Debian's emscripten), the
# page and the npm package (web/build.sh). The page needs two headers from its
# server (README); web-serve sends them.
WEB_NEEDS = emcc=emscripten node=nodejs npm=npm
.PHONY: web web-serve web-test

web: ## the engine as WebAssembly and its page in dist/web/
	@scripts/need.sh engine $(WEB_NEEDS)
	@web/build.sh $(JOBS)

# PORT=0 takes a free port; the address is printed.
PORT ?= 8000
web-serve: web ## serve dist/web/ on 127.0.0.1:PORT with the headers the page needs
	@python3 web/serve.py dist/web --port $(PORT)

web-test: web ## the browser edition under node and in headless Chromium
	@scripts/need.sh chromium=chromium
	cd web && node --test test/*.test.mjs
