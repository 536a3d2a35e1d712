# Two commands for a fresh machine: `make play` and `make test`. Each installs what it needs:
# playing only what building and playing take, the tests their tools besides.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS ?=
PLAY_BUILD ?= build

.PHONY: play test setup setup-play setup-package configure-play build build-play build-sanitized build-fuzz \
	unit-test compat-test sanitized-test fuzz bench clean \
	replay-record

setup-play:
	@./tools/install-deps.sh play

setup-package:
	@./tools/install-deps.sh package

setup:
	@./tools/install-deps.sh test

# A first build for playing leaves the tests out, whose tools it did not install; a build tree
# the tests configured keeps them, and playing builds only the game and its assets.
configure-play: setup-play
	@cmake -S . -B $(PLAY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		$$([ -f $(PLAY_BUILD)/CMakeCache.txt ] || echo -DNUBELORA_TESTS=OFF) $(CMAKE_FLAGS) >/dev/null

build-play: configure-play
	@cmake --build $(PLAY_BUILD) -j$(JOBS) --target nubelora assets

build: setup
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBELORA_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j$(JOBS)

# The game reads data/ under its working directory: the repository root keeps the built
# pictures and sounds there, beside the player's own high-score file.
play: build-play
	@mkdir -p data
	@cp $(PLAY_BUILD)/data/* data/
	@./$(PLAY_BUILD)/nubelora

# Most players' SDL 1.2 is sdl12-compat, SDL 1.2 on SDL 2: Debian installs it beside the classic
# library, and the loader picks it from this directory.
SDL12_COMPAT_DIR ?= /usr/lib/x86_64-linux-gnu/sdl12-compat

# Every stage runs to its end whatever the others did, one after another, after one install of
# the test set; a summary then gives each stage's result and time, and `make test` fails if any
# stage did. The plain tests run last, on the classic library and then on sdl12-compat, so their
# ctest lines close it. Each stage's output is also kept in build-logs/.
TEST_STAGES = fuzz=fuzz sanitized=sanitized-test browser=web-test plain=unit-test compat=compat-test

test: setup
	@MAKE="$(MAKE)" ./tools/test-stages.sh build-logs $(TEST_STAGES)

unit-test: build
	@cd build && ctest -j$(JOBS) --output-on-failure

# Renews the replay's digests after an intended change: the state and the classic library's screen,
# then sdl12-compat's screen (checking that library plays the same game). Commit them saying why.
replay-record: build
	@cd build && NUBELORA_REPLAY_RECORD=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ./tests/replay_tests
	@cd build && NUBELORA_REPLAY_RECORD=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) ./tests/replay_tests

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
	@rm -rf build build-sanitized build-fuzz build-bench build-web build-web-measure

# The same game in a web browser, built by Debian's Emscripten into build-web/: the page, the .js,
# the .wasm and the packed data/.
.PHONY: web web-play web-test web-measure setup-web
WEB_PORT ?= 8640

setup-web:
	@./tools/install-deps.sh web

web: setup-web
	@$(MAKE) --no-print-directory -f web/Makefile -j$(JOBS)

# Serves build-web/ on 127.0.0.1 only; the address comes first. Ctrl-C stops it.
web-play: web
	@/usr/bin/python3 web/serve.py --dir build-web --port $(WEB_PORT)

# The browser build's tests in headless Chromium: the replay against the desktop's recorded state
# digests, and a whole game played with keys, kept across a reload, each screen captured.
web-test: setup web
	@$(MAKE) --no-print-directory -f web/Makefile -j$(JOBS) replay
	@/usr/bin/python3 web/tests/webTests.py --build build-web --shots build-web/shots

# The browser build's cost beside a plain JavaScript page making the same canvas updates.
web-measure: setup web
	@$(MAKE) --no-print-directory -f web/Makefile -j$(JOBS) measure
	@/usr/bin/python3 web/measure.py --build build-web

# The game's Debian package, made in build/; `sudo apt-get install ./build/nubelora_*.deb` installs it.
# It needs the play set and two packaging tools, not the tests' tools.
.PHONY: package
package: setup-package configure-play
	@cmake --build $(PLAY_BUILD) -j$(JOBS)
	@cd $(PLAY_BUILD) && cpack -G DEB
