# Two commands for a fresh machine: `make play` and `make test`. Both install what they need.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=

.PHONY: play test setup build build-sanitized build-fuzz unit-test compat-test sanitized-test fuzz \
	bench clean

setup:
	@./tools/install-deps.sh

build: setup
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j$(JOBS)

# The game reads data/ under its working directory: the repository root keeps the built
# pictures and sounds there, beside the player's own high-score file.
play: build
	@mkdir -p data
	@cp build/data/* data/
	@./build/nubelora

# Most players' SDL 1.2 is sdl12-compat, SDL 1.2 on SDL 2: Debian installs it beside the classic
# library, and the loader picks it from this directory.
SDL12_COMPAT_DIR ?= /usr/lib/x86_64-linux-gnu/sdl12-compat

# The plain tests run last, on the classic library and then on sdl12-compat, so their summaries
# close the output.
test: fuzz sanitized-test unit-test compat-test

unit-test: build
	@cd build && ctest -j$(JOBS) --output-on-failure

# The same build and every test again, with the game and the tests loading sdl12-compat.
compat-test: build
	@test -e $(SDL12_COMPAT_DIR)/libSDL-1.2.so.0 || \
	  { echo "sdl12-compat is missing from $(SDL12_COMPAT_DIR) (make setup)"; exit 1; }
	@echo "The whole suite again on sdl12-compat:"
	@cd build && LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) ctest -j$(JOBS) --output-on-failure

build-sanitized: setup
	@cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=Debug -DNUBELORA_SANITIZE=ON \
		-DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-sanitized -j$(JOBS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer; a leak fails it.
sanitized-test: build-sanitized
	@cd build-sanitized && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j$(JOBS) --output-on-failure

build-fuzz: setup
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBELORA_FUZZ=ON \
		-DNUBELORA_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target highScoreFuzzer

# A bounded run of the high-score reader's fuzzer, from the corpus kept in the repository.
fuzz: build-fuzz
	@mkdir -p build-fuzz/corpus
	@./build-fuzz/tests/fuzz/highScoreFuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=5 \
		build-fuzz/corpus tests/fuzz/corpus >build-fuzz/fuzz.log 2>&1 || \
		{ tail -n 40 build-fuzz/fuzz.log; exit 1; }
	@grep -E '^Done' build-fuzz/fuzz.log || tail -n 3 build-fuzz/fuzz.log

bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DNUBELORA_BENCH=ON \
		-DNUBELORA_TESTS=OFF >/dev/null
	@cmake --build build-bench -j$(JOBS)

# Every screen's frame cost beside its floor and the pixel test, then the side-by-side, all on the
# Release build of `make bench`.
.PHONY: measure measure-peers
measure: bench
	@./build-bench/bench/screenBench
	@./build-bench/bench/pixelBench
	@$(MAKE) --no-print-directory measure-peers

# Start-up, CPU and memory beside three Debian games of the same kind (circuslinux among them),
# and the paced frames of the menu and of two-player play at level 6, all under one Xvfb.
measure-peers: bench
	@./tools/side-by-side.sh --game build-bench/nubelora --shots build-bench/side-by-side

clean:
	@rm -rf build build-sanitized build-fuzz build-bench

# The game's Debian package, made in build/; `sudo apt-get install ./build/nubelora_*.deb` installs it.
.PHONY: package
package: build
	@cd build && cpack -G DEB
