# Build, run and test corvanite. `make run` starts the engine in the repository
# root so that it reads the repository's own corvanite.ini.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: build run test asan tsan bench clean

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

run: build
	./build/corvanite

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

asan:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -E Slow

tsan:
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R 'Search|Smp|Uci|Thread|Tablebase'

bench: build
	./build/corvanite bench

clean:
	rm -rf build build-asan build-tsan

# Formatting: one pinned clang-format (Debian's clang-format-14) over every tracked C++ file.
CLANG_FORMAT ?= clang-format-14
FORMAT_FILES = $(shell git ls-files --cached --others --exclude-standard '*.cpp' '*.h')

.PHONY: format format-check

format:
	@$(CLANG_FORMAT) -i $(FORMAT_FILES)

format-check:
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMAT_FILES)
