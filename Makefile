# Two commands for a fresh machine: `make play` and `make test`. Each installs what it needs:
# playing only what building and playing take, the tests their tools besides.
## Parallel build and test jobs (default: every core, from nproc).
JOBS ?= $(shell nproc)
## How long `make fuzz` runs each fuzzer (the table's reader, the recording's), in seconds (default 30).
FUZZ_SECONDS ?= 30
## Extra cmake options for `build` and the play build, e.g. -DNUBELORA_BENCH=ON.
CMAKE_FLAGS ?=
## The build tree of `play` (default build).
PLAY_BUILD ?= build

# A bare `make` lists the targets and variables below: the `## ` line just above each one is its
# entry (tools/makeHelp.awk reads them), so a new target or variable documents itself.
.DEFAULT_GOAL := help
.PHONY: help
## List every target and variable with one line each (what a bare `make` does).
help:
	@awk -f tools/makeHelp.awk $(firstword $(MAKEFILE_LIST))

.PHONY: play test check setup setup-play setup-package configure-play configure build build-play \
	build-sanitized build-fuzz unit-test compat-test sanitized-test fuzz bench clean \
	replay-record assets-manifest

## Install what building and playing need (tools/install-deps.sh play).
setup-play:
	@./tools/install-deps.sh play

## Install what making the Debian packages needs besides (debhelper, dpkg-dev, git...).
setup-package:
	@./tools/install-deps.sh package

## Install everything the tests and measurements need (tools/install-deps.sh test).
setup:
	@./tools/install-deps.sh test

# A first build for playing leaves the tests and the world table server out, whose tools and
# libraries it did not install (nor looks for); a build tree
# the tests configured keeps them, and playing builds only the game and its assets.
## Configure the play build in $(PLAY_BUILD) (tests left out of a first one).
configure-play: setup-play
	@cmake -S . -B $(PLAY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		$$([ -f $(PLAY_BUILD)/CMakeCache.txt ] || echo -DNUBELORA_TESTS=OFF -DNUBELORA_WORLD_TABLE=OFF) \
		$(CMAKE_FLAGS) >/dev/null

## Build only the game and its pictures and sounds in $(PLAY_BUILD).
build-play: configure-play
	@cmake --build $(PLAY_BUILD) -j$(JOBS) --target nubelora assets

## Configure build/ with every test and the world table server (the tests' tools installed first).
configure: setup
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBELORA_TESTS=ON \
		-DNUBELORA_WORLD_TABLE=ON $(CMAKE_FLAGS) >/dev/null

## Build the game and every test in build/.
build: configure
	@cmake --build build -j$(JOBS)

# The game reads data/ under its working directory: the repository root keeps the built
# pictures and sounds there, beside the player's own high-score file.
## Install what playing needs, build the game and start it (the first command).
play: build-play
	@mkdir -p data
	@cp $(PLAY_BUILD)/data/* data/
	@./$(PLAY_BUILD)/nubelora

# Most players' SDL 1.2 is sdl12-compat, SDL 1.2 on SDL 2: Debian installs it beside the classic
# library, and the loader picks it from this directory.
## Where sdl12-compat's libSDL-1.2.so.0 lives, for the tests on that library.
SDL12_COMPAT_DIR ?= /usr/lib/x86_64-linux-gnu/sdl12-compat

# Every stage runs to its end whatever the others did, one after another, after one install of
# the test set; a summary then gives each stage's result and time, and `make test` fails if any
# stage did. The plain tests run last, on the classic library and then on sdl12-compat, so their
# ctest lines close it. Each stage's output is also kept in build-logs/.
## The stages `make test` runs in turn, each NAME=TARGET (fuzz, sanitized, browser, plain, compat).
TEST_STAGES ?= fuzz=fuzz sanitized=sanitized-test browser=web-test plain=unit-test compat=compat-test

## Install what the tests need and run every test (the second command; see the README's Tests).
test: setup
	@MAKE="$(MAKE)" ./tools/test-stages.sh build-logs $(TEST_STAGES)

# The README's two commands on a machine that is not ours: a minimal Debian 12 root from this
# machine's apt sources, a clone of the last commit, `make play` and `make test` in it, once as a
# user with sudo and once as root, beside a site-wide Python hook, an /etc file no package ships
# and umask 077. Needs root; the roots and the logs go to $(FRESH_DIR).
## Where `fresh-machine-test` makes its Debian roots and keeps its logs (default build-fresh).
FRESH_DIR ?= build-fresh
.PHONY: fresh-machine-test
## Run `make play` and `make test` on fresh Debian 12 roots, as a user and as root (needs root).
fresh-machine-test:
	@./tools/fresh-machine-test.sh $(FRESH_DIR)

## The plain suite (ctest) in build/ on the classic SDL 1.2.
unit-test: build
	@cd build && ctest -j$(JOBS) --output-on-failure

# The tests' labels (ctest -L): unit, order (the unit binary whole, in order and shuffled),
# replay, e2e, soak and valgrind run the game's own code, so they are what a second SDL 1.2 or
# the sanitizers can change; assets, package, setup and tools read the sources, the pictures or
# the packages, which neither changes, and server tests the world table server, which links
# neither SDL: they run once, in the plain suite. sdl12-compat marks the
# replay that loads that library by itself.
GAME_LABELS := ^(unit|order|replay|e2e|soak|valgrind)$$

# The edit-test loop: only the unit tests' and the replay's binaries are built (with the game and
# its pictures), and the e2e games, the soak, the whole-binary runs and the rest wait for make test.
## The quick loop: build what they need, run the unit tests and the replay on the classic SDL 1.2.
check: configure
	@cmake --build build -j$(JOBS) --target unit_tests replay_tests
	@cd build && ctest -j$(JOBS) --output-on-failure -L '^(unit|replay)$$' -LE '^sdl12-compat$$'

# The SHA-256 of every built file in data/, kept beside the replay's digests, which were recorded
# from exactly those pictures.
DATA_MANIFEST := tests/replay/digests/data.sha256

# Renews the replay's digests after an intended change: the state and the classic library's screen,
# then sdl12-compat's screen (checking that library plays the same game). Commit them saying why.
# It refuses pictures that differ from the manifest: renew that first, on purpose.
## Renew the replay's digests after an intended change, on both libraries.
replay-record: build
	@/usr/bin/python3 tools/dataManifest.py check build/data $(DATA_MANIFEST) >/dev/null || \
	  { /usr/bin/python3 tools/dataManifest.py check build/data $(DATA_MANIFEST); \
	    echo "make replay-record records no screens from these pictures: if they are meant to change,"; \
	    echo "run \`make assets-manifest\` first and commit the manifest saying why."; exit 1; }
	@cd build && NUBELORA_REPLAY_RECORD=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ./tests/replay_tests
	@cd build && NUBELORA_REPLAY_RECORD=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) ./tests/replay_tests

# Commit the manifest saying why, and renew the replay's digests after it.
## Renew the manifest of data/ (a SHA-256 a file) after an intended change to pictures or sounds.
assets-manifest: build
	@/usr/bin/python3 tools/dataManifest.py record build/data $(DATA_MANIFEST)

# The same build's tests of the game's own code again, the game and the tests loading sdl12-compat.
## The plain suite's unit, replay, e2e and soak tests again, the game and the tests on sdl12-compat.
compat-test: build
	@test -e $(SDL12_COMPAT_DIR)/libSDL-1.2.so.0 || \
	  { echo "sdl12-compat is missing from $(SDL12_COMPAT_DIR) (make setup)"; exit 1; }
	@echo "The game's own tests again on sdl12-compat:"
	@cd build && LD_LIBRARY_PATH=$(SDL12_COMPAT_DIR) ctest -j$(JOBS) --output-on-failure \
	  -L '$(GAME_LABELS)' -LE '^sdl12-compat$$'

## Build the game and the tests with ASan and UBSan (clang) in build-sanitized/.
build-sanitized: setup
	@cmake -S . -B build-sanitized -DCMAKE_BUILD_TYPE=Debug -DNUBELORA_SANITIZE=ON \
		-DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-sanitized -j$(JOBS)

# The tests of the game's own code again under AddressSanitizer and UndefinedBehaviorSanitizer; a
# leak fails it.
## The unit, replay, e2e and soak tests under ASan and UBSan, leaks failing.
sanitized-test: build-sanitized
	@cd build-sanitized && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j$(JOBS) --output-on-failure -L '$(GAME_LABELS)'

## Build the high-score reader's and the recording reader's fuzzers (clang, libFuzzer) in build-fuzz/.
build-fuzz: setup
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBELORA_FUZZ=ON \
		-DNUBELORA_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target highScoreFuzzer recordingFuzzer worldAnswerFuzzer

# A bounded run of each fuzzer in turn, from the corpus kept in the repository: the high-score
# reader's (tests/fuzz/corpus), the recording reader's (tests/fuzz/recordingCorpus), then the
# world table's answers' and waiting scores' (tests/fuzz/worldAnswerCorpus).
## Run each fuzzer for $(FUZZ_SECONDS) s from its corpus under tests/fuzz.
fuzz: build-fuzz
	@for run in highScoreFuzzer:corpus recordingFuzzer:recordingCorpus \
	    worldAnswerFuzzer:worldAnswerCorpus; do \
	  fuzzer=$${run%%:*}; corpus=$${run#*:}; mkdir -p build-fuzz/$$corpus; \
	  ./build-fuzz/tests/fuzz/$$fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=5 \
	    build-fuzz/$$corpus tests/fuzz/$$corpus >build-fuzz/$$fuzzer.log 2>&1 || \
	    { tail -n 40 build-fuzz/$$fuzzer.log; exit 1; }; \
	  echo "$$fuzzer: $$(grep -E '^Done' build-fuzz/$$fuzzer.log || tail -n 1 build-fuzz/$$fuzzer.log)"; \
	done

## Build the Release benchmarks and the game in build-bench/.
bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DNUBELORA_BENCH=ON \
		-DNUBELORA_TESTS=OFF >/dev/null
	@cmake --build build-bench -j$(JOBS)

# Every screen's frame cost beside its floor and the pixel test, then the side-by-side, all on the
# Release build of `make bench`. A screen over its floor's goal still lets the side-by-side run:
# the verdicts come together at the end.
.PHONY: measure measure-peers
## Every figure of docs/performance.md: screen, pixel and verification benchmarks, then measure-peers.
measure: bench
	@./build-bench/bench/screenBench --benchmark_out=$(CURDIR)/build-bench/screens-sdl12.json \
		--benchmark_out_format=json
	@LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/sdl12-compat ./build-bench/bench/screenBench \
		--benchmark_out=$(CURDIR)/build-bench/screens-sdl12-compat.json --benchmark_out_format=json
	@./build-bench/bench/pixelBench
	@status=0; ./build-bench/bench/verifyBench || status=1; \
		/usr/bin/python3 tools/screenGoals.py sdl12=build-bench/screens-sdl12.json \
		sdl12-compat=build-bench/screens-sdl12-compat.json || status=1; \
		$(MAKE) --no-print-directory measure-peers || status=1; exit $$status

# Start-up, CPU and memory beside three Debian games of the same kind (circuslinux among them),
# and the paced frames of the menu and of two-player play at level 6, all under one Xvfb.
## The game beside lbreakout2, ltris and circuslinux, on both libraries; fails on a goal not met.
measure-peers: bench
	@./tools/side-by-side.sh --game build-bench/nubelora --shots build-bench/side-by-side

## Remove every build tree (build, build-sanitized, build-fuzz, build-bench, build-web...).
clean:
	@rm -rf build build-sanitized build-fuzz build-bench build-web build-package

# The same game in a web browser: the same CMake lists, configured by Debian's emcmake into
# build-web/ (web/browser.cmake). build-web/page/ gets the page, the .js, the .wasm, the packed
# data/, the sounds, the song and the icons; web-dist puts what a player downloads, with hashed
# names and a service worker, in build-web/dist/ and build-web/nubelora-web.zip.
.PHONY: web web-dist web-play web-test web-measure setup-web configure-web
## The port `web-play` serves the browser build on (default 8640, on 127.0.0.1).
WEB_PORT ?= 8640
WEB_BUILD := build-web
# Debian's emcc runs its tools with the system node, which finds Debian's acorn only here.
WEB_ENV := NODE_PATH=/usr/share/nodejs

# Given on the command line, it is kept in build-web/ until given again; WORLD_TABLE= takes it away.
## The world table the page sends its scores to (web, web-dist), e.g. https://scores.example.org.
WORLD_TABLE ?=

## Configure build-web/ from the CMake lists with Debian's emcmake (once; cmake reconfigures).
configure-web: setup-web
	@test -f $(WEB_BUILD)/CMakeCache.txt || \
		$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(if $(filter command line environment,$(origin WORLD_TABLE)),\
		$(WEB_ENV) cmake $(WEB_BUILD) '-DWORLD_TABLE=$(WORLD_TABLE)' >/dev/null)

## Install what the browser build needs (the play set and emscripten).
setup-web:
	@./tools/install-deps.sh web

## Build the browser version into build-web/page/.
web: configure-web
	@$(WEB_ENV) cmake --build $(WEB_BUILD) -j$(JOBS)

## The folder to upload: build-web/dist/ and build-web/nubelora-web.zip.
web-dist: web
	@$(WEB_ENV) cmake --build $(WEB_BUILD) --target dist

# Serves build-web/dist/ on 127.0.0.1 only; the address comes first. Ctrl-C stops it.
## Build the browser version's folder to upload and serve it on 127.0.0.1:$(WEB_PORT).
web-play: web-dist
	@/usr/bin/python3 web/serve.py --dir build-web/dist --port $(WEB_PORT)

# The browser build's tests in headless Chromium: the replay against the desktop's recorded state
# digests, and the folder to upload played as players play it (keys, touches, sizes, offline).
# The world table's test plays the page against the real server, which the desktop build makes
# with the verifier it replays each game with.
## The browser build's tests in headless Chromium (the replay, desktop and phone games, offline).
web-test: setup web-dist configure
	@$(WEB_ENV) cmake --build $(WEB_BUILD) --target replay -j$(JOBS)
	@cmake --build build -j$(JOBS) --target nubelora-world-table nubelora-verify assets
	@/usr/bin/python3 web/tests/webTests.py --build $(WEB_BUILD) --shots $(WEB_BUILD)/shots

# The browser build's cost beside a plain JavaScript page making the same canvas updates.
## The browser build's cost beside its floor pages; fails on a goal not met.
web-measure: setup web-dist
	@$(WEB_ENV) cmake --build $(WEB_BUILD) --target measure -j$(JOBS)
	@/usr/bin/python3 web/measure.py --build $(WEB_BUILD)/page --dist $(WEB_BUILD)/dist \
		--measure-build $(WEB_BUILD)/measure \
		--data $(WEB_BUILD)/data

# The world table server (server/, docs/world-table.md) on an SQLite file under build/, on
# 127.0.0.1 only, with the game's verifier and a key of its own kept beside the file (made once,
# readable by its owner alone) so tokens outlive a restart. Ctrl-C stops it.
.PHONY: world-table world-table-bench
## The port `world-table` serves on (default 8787, on 127.0.0.1).
WORLD_TABLE_PORT ?= 8787
## The page allowed to call `world-table` from a browser (default the one `web-play` serves).
WORLD_TABLE_ORIGIN ?= http://127.0.0.1:$(WEB_PORT)
## The game's verifier `world-table` replays each game with (default the one build/ makes).
WORLD_TABLE_VERIFIER ?= build/nubelora-verify
## Build the world table server and start it on build/world-table.db; prints its address.
world-table: configure
	@cmake --build build -j$(JOBS) --target nubelora-world-table nubelora-verify assets
	@test -f build/world-table.key || (umask 077 && head -c 32 /dev/urandom >build/world-table.key)
	@./build/server/nubelora-world-table --db sqlite:build/world-table.db \
		--listen 127.0.0.1:$(WORLD_TABLE_PORT) --verifier $(WORLD_TABLE_VERIFIER) --data build/data \
		--origin $(WORLD_TABLE_ORIGIN) --key-file build/world-table.key

# docs/world-table.md's figures: the real server on SQLite and on a PostgreSQL of its own.
## Top-N reads a second and their p99 on both stores under 500 games a minute (Release build).
world-table-bench: bench
	@./build-bench/server/bench/worldTableBench --seconds 20 --readers 8

# The release tarball and the game's Debian packages, made from the last commit into build-package/
# (PACKAGE_DIR): the source package (.dsc, .orig.tar.xz, .debian.tar.xz), nubelora and its
# -dbgsym package, the .buildinfo, the .changes and the build's log. dpkg-buildpackage builds
# them through debian/, offline when run as root; `sudo apt-get install ./build-package/nubelora_*.deb`
# installs the game. It needs the play set and the packaging tools, not the tests' tools.
## Where `dist` and `package` put the tarball and the packages (default build-package).
PACKAGE_DIR ?= build-package
.PHONY: dist package package-roots-test
## Make the release tarball, $(PACKAGE_DIR)/nubelora_VERSION.orig.tar.xz, from the last commit.
dist:
	@./tools/package.sh dist $(PACKAGE_DIR)

## Build the source and binary Debian packages from the last commit into $(PACKAGE_DIR)/.
package: setup-package
	@JOBS=$(JOBS) ./tools/package.sh build $(PACKAGE_DIR)

## Build the source package, tests included, in clean bookworm i386 and unstable roots, offline and not as root, into build-roots/.
package-roots-test: setup
	@JOBS=$(JOBS) ./tools/package-roots-test.sh build-roots
