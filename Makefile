# The commands of the README: `make run`, `make sweep`, `make test`, `make asan`
# and `make fuzz`.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# Further options of the build, e.g. CMAKE_OPTIONS=-DOLGUI_WERROR=ON
CMAKE_OPTIONS ?=
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 30

# A sanitizer report ends the process that made it, and so fails its test.
SANITIZER_ENV = ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1

.PHONY: all deps build run sweep test install package asan fuzz bench format format-check clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Runs the example in a fresh working directory and draws its figures.
run: build
	@rm -rf run/baseline && mkdir -p run/baseline
	@cp examples/baseline/Parameter.txt examples/baseline/germanprod.txt run/baseline/
	$(BUILD)/olgui -C run/baseline --progress --json results.json
	tools/olgui-plot run/baseline/results.json
	@echo "Report in run/baseline/fa1a.txt, results in run/baseline/results.json,"
	@echo "figures in run/baseline/figures/ (all panels in sheet.png and sheet.pdf)"

# The 3 x 2 sweep of the README, on the cores of this machine.
sweep: build
	$(BUILD)/olgui sweep examples/sweeps/theta-varb.txt -o run/theta-varb

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs, the manual page, the guides and the toolbox library under
# PREFIX (no root needed for one of your own, e.g. PREFIX=$$HOME/.local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package olgui_VERSION_ARCH.deb, in the build folder.
package: build
	cd $(BUILD) && cpack -G DEB

# Micro-benchmarks of the hot paths, then whole runs at several thread
# counts (bench/run --help for more, e.g. --ablation).
bench: build
	$(BUILD)/olgui_micro --benchmark_min_time=0.2
	bench/run

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, with
# every array index checked. Left out: the tests labelled slow (the "small"
# case, slow even without them) and mpi (Open MPI never frees its own memory).
asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DOLGUI_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target olgui olgui_unit_tests olgui_system_tests \
	    -- --no-print-directory
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE 'slow|mpi'

# The libFuzzer harnesses of the input readers, FUZZ_SECONDS each.
fuzz:
	@scripts/install-deps clang
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
	    -DOLGUI_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_param_reader fuzz_profile_reader \
	    -- --no-print-directory
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The C++ sources as .clang-format lays them out: format-check lists what
# differs and fails, format rewrites it.
FORMATTED = git ls-files -z '*.cpp' '*.hpp' | xargs -0
format-check:
	@scripts/install-deps format
	@$(FORMATTED) clang-format --dry-run --Werror

format:
	@scripts/install-deps format
	@$(FORMATTED) clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) run
