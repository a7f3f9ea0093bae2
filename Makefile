# Front door of the build: `make run`, `make test`, `make bench`.
# Each target installs what is missing and configures its build folder itself.

SHELL := /bin/bash
NPROC := $(shell nproc)
BUILD := build
BENCH_BUILD := build-bench
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan

# ccache shares its cache between clones in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: all deps configure build test run bench asan asan-test tsan-test fuzz clean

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

# ThreadSanitizer build of the same tests (no benchmarks).
tsan-test: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TSAN=ON -DPM_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j$(NPROC)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
	  ctest --output-on-failure -j$(NPROC)

# libFuzzer target of the chunk readers (clang with libFuzzer: packages clang-14 and
# libclang-rt-14-dev). Not part of `make test`; runs FUZZ_SECONDS, keeps its corpus.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-14

fuzz:
	@bash scripts/install-deps.sh --fuzz
	CC=clang-14 CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(NPROC) --target chunk_reader_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus
	ASAN_OPTIONS=allocator_may_return_null=0 $(FUZZ_BUILD)/fuzz/chunk_reader_fuzz -max_total_time=$(FUZZ_SECONDS) \
	  -rss_limit_mb=2048 -malloc_limit_mb=64 -artifact_prefix=$(FUZZ_BUILD)/ $(FUZZ_BUILD)/corpus

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
