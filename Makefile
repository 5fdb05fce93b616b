# The project's commands. `make test` sets up a fresh machine and runs every
# test (the layout check, the include rules and the benchmarks' compile
# among them), then the threaded tests again under ThreadSanitizer; `make run`
# sets up, builds and starts the game. The threaded tests are the suites
# marked KV_THREADED_SUITE (tests/support/ThreadedSuites.h); the tsan build
# compiles only the test files that declare them, and the dev build fails an
# unmarked suite that starts a thread. The builds compile their files in
# unity groups; `make files` compiles every file of the program and kvdata on
# its own, so a file that uses what it does not include fails there.
JOBS ?= $(shell nproc)
GAME := build/release/game/kelvoria

.PHONY: all setup test run bench fuzz files clean

all: test

setup:
	@scripts/setup-deps

test: setup
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS) || { scripts/test-failures build/dev; exit 1; }
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS) || { scripts/test-failures build/tsan; exit 1; }

# Without a display the program says so and plays the first shipped new game
# headless; ARGS passes switches, e.g. ARGS="--headless --open FILE --frames 30 --save out.kvd".
# Builds only the program and its install data; the benchmarks are `make bench`'s.
run: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target kelvoria install-data
	$(GAME) $(ARGS)

bench: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@echo "fuzz targets are in build/fuzz (run e.g. build/fuzz/fuzz_blockfile fuzz/corpus/fuzz_blockfile)"

files: setup
	cmake --preset files
	cmake --build --preset files -j $(JOBS)

clean:
	rm -rf build
