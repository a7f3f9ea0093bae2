# Front door of the build: `make run`, `make test`, `make bench`.
# Each target installs what is missing and configures its build folder itself.

SHELL := /bin/bash
NPROC := $(shell nproc)
BUILD := build
BENCH_BUILD := build-bench
ASAN_BUILD := build-asan

# ccache shares its cache between clones in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all deps configure build test run bench asan asan-test clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(NPROC)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(NPROC)

run: build
	./$(BUILD)/src/app/panelmirror

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j$(NPROC)
	@set -e; for b in $(BENCH_BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_min_time=0.2; done

# AddressSanitizer and UndefinedBehaviorSanitizer build of the same tests.
asan-test: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DPM_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(NPROC)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=allocator_may_return_null=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(NPROC)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(ASAN_BUILD)
