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

.PHONY: all deps configure build test run docs-pictures bench asan asan-test tsan-test fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(NPROC)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(NPROC)

# The work folder of `make run` is work/ at the top of the checkout (git-ignored, filled on
# first start), never the build folder. The program finds it through KT9.ini in the folder
# above its own (build/ for build/bin/panelmirror), as the folder layout reads it.
WORK_DIR := $(CURDIR)/work

run: build
	printf '[PATHS]\r\nworkdir=%s\r\n' '$(WORK_DIR)' > $(BUILD)/KT9.ini
	bash scripts/new-work-folder.sh '$(WORK_DIR)'
	./$(BUILD)/bin/panelmirror

# Renews the README's pictures in docs/ from the desktop flow that shows the pages.
docs-pictures: build
	cd $(BUILD) && PM_DOCS_PICTURES=1 ctest --output-on-failure -R 'app[.]PagesXvfb[.]'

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

# ThreadSanitizer build of the same tests (no benchmarks). The suppressions name races
# inside system libraries only (scripts/tsan.supp says why).
tsan-test: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_TSAN=ON -DPM_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j$(NPROC)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="allocator_may_return_null=1:halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp" \
	  ctest --output-on-failure -j$(NPROC)

# libFuzzer targets, one per reader of files (clang with libFuzzer: packages clang-14 and
# libclang-rt-14-dev). Not part of `make test`. Each target starts from the seeds the
# program's own writers make (build-fuzz/seeds, made anew) and its kept corpus
# (build-fuzz/corpus/<target>), and runs FUZZ_SECONDS, one after the other; findings go
# to build-fuzz/artifacts. FUZZ_TARGETS picks some of them. No allocation may pass 64 MB
# (libFuzzer stops an allocation of the limit itself, hence 65: the time block of the largest
# spectrum a definition may ask for, 3 276 800 lines, is 8 388 608 samples, 64 MB exactly),
# except in the picture decoders: a PNG or JPEG of a few kilobytes can rightly describe a
# picture of a few hundred megabytes (deflate packs 1032 bytes into one, JPEG a block into
# one bit), so there the limit is 512 MB, still far below what an unchecked header claims.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-14
FUZZ_TARGETS ?= chunk_reader meas_def data_file data_buffer old_format project_item reference language_file \
  ini_settings bearing sensors static_values picture bitmap_buffer colour_scheme skin \
  route_folder recorder frames registry longterm_backup converter online_script settings_file adv_balancer_job \
  zep_folder mesh_model calib_link calib_cfg online_frames calculator icons html_view record_converter \
  wav_animation volumes tolerance_band demo_profile speed_change units_file calib_info sensor_lin bal_template \
  user_notices notices listings replace_sets balancer_journal

fuzz:
	@bash scripts/install-deps.sh --fuzz
	CC=clang-14 CXX=$(FUZZ_CXX) cmake -S . -B $(FUZZ_BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPM_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(NPROC) --target fuzz_all
	rm -rf $(FUZZ_BUILD)/seeds
	ASAN_OPTIONS=detect_leaks=0 $(FUZZ_BUILD)/fuzz/fuzz_seeds $(FUZZ_BUILD)/seeds $(CURDIR)
	mkdir -p $(FUZZ_BUILD)/artifacts
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/seeds/$$t; \
	  case $$t in picture) limit=512;; *) limit=65;; esac; \
	  echo "== $$t ($(FUZZ_SECONDS) s)"; \
	  ASAN_OPTIONS=allocator_may_return_null=0 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	    $(FUZZ_BUILD)/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=$$limit -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t- $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/seeds/$$t \
	    2> $(FUZZ_BUILD)/artifacts/$$t.log || { tail -40 $(FUZZ_BUILD)/artifacts/$$t.log; exit 1; }; \
	  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" $(FUZZ_BUILD)/artifacts/$$t.log; \
	done

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
