# The two commands of the README. Both install what is missing first (scripts/install-deps).
JOBS ?= $(shell nproc)
RUN_BUILD := build/release
TEST_BUILD := build/test
INTEROP_BUILD := build/interop

.PHONY: run test deps build-run build-test bench interop install uninstall
PREFIX ?= /usr/local

deps:
	./scripts/install-deps

build-run: deps
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

run: build-run
	./$(RUN_BUILD)/app/kestrel

build-test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: build-test
	ctest --test-dir $(TEST_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The interop suite against a real PvPGN server, from its build in PVPGN_PREFIX (see the README); it
# skips when PVPGN_PREFIX names none.
interop: deps
	cmake -S . -B $(INTEROP_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON -DKESTREL_INTEROP=ON
	cmake --build $(INTEROP_BUILD) -j $(JOBS) --target interop_tests
	PVPGN_PREFIX="$(abspath $(PVPGN_PREFIX))" $(if $(PVPGN_SCRIPT),PVPGN_SCRIPT="$(abspath $(PVPGN_SCRIPT))") \
		tests/interop/run $(INTEROP_BUILD) -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKESTREL_TESTS=OFF -DKESTREL_BENCHMARKS=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

install: build-run
	cmake --install $(RUN_BUILD) --prefix $(PREFIX)

# Removes what the last install put in place, as listed by CMake.
uninstall:
	xargs -r -d '\n' rm -f -- < $(RUN_BUILD)/install_manifest.txt
