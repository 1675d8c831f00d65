# The commands of the README: `make run`, `make images`, `make transition`, `make grid-table`,
# `make sweep`, `make test`, `make asan`, `make tsan` and `make fuzz`.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# Further options of the build, e.g. CMAKE_OPTIONS=-DOLGUI_WERROR=ON, or
# -DPython_EXECUTABLE=... for a Python other than /usr/bin/python3
CMAKE_OPTIONS ?=
ASAN_BUILD   ?= build-asan
TSAN_BUILD   ?= build-tsan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 30

# A sanitizer report ends the process that made it, and so fails its test.
SANITIZER_ENV = ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1

.PHONY: all deps build program run images transition grid-table sweep test install package asan tsan fuzz bench \
        format format-check check-layers clean

all: build

deps:
	@scripts/install-deps

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTIONS) >/dev/null

build: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# The program alone, for the commands that only run it: the configuration
# writes $(BUILD)/olgui-plot, and the tests are not built.
program: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target olgui -- --no-print-directory

# Runs the example in a fresh working directory and draws its figures.
run: program
	@rm -rf run/baseline && mkdir -p run/baseline
	@cp examples/baseline/Parameter.txt examples/baseline/germanprod.txt run/baseline/
	$(BUILD)/olgui -C run/baseline --progress --json results.json
	$(BUILD)/olgui-plot run/baseline/results.json
	@echo "Report in run/baseline/fa1a.txt, results in run/baseline/results.json,"
	@echo "figures in run/baseline/figures/ (all panels in sheet.png and sheet.pdf)"

# The README's pictures, docs/images/, from the outputs of `make run` and of
# the README's comparison with theta = 0.7, drawn as a user draws them.
images: run
	@rm -rf run/theta07 && mkdir -p run/theta07
	@cp examples/baseline/Parameter.txt examples/baseline/germanprod.txt run/theta07/
	@sed -i 's/^theta=.*/theta=0.7/' run/theta07/Parameter.txt
	$(BUILD)/olgui -C run/theta07 --quiet --json results.json
	$(BUILD)/olgui-plot --compare run/baseline/results.json run/theta07/results.json -o run/compare
	cp run/baseline/figures/sheet.png docs/images/baseline-sheet.png
	cp run/compare/sheet.png docs/images/compare-theta07.png

# The README's transition: the example against a pension cut to varb = 0.3,
# the path and its figures in run/transition, and its picture in
# docs/images/ (some minutes on all cores).
transition: program
	@rm -rf run/varb03 run/transition && mkdir -p run/baseline run/varb03
	@cp examples/baseline/Parameter.txt examples/baseline/germanprod.txt run/baseline/
	@cp examples/baseline/Parameter.txt examples/baseline/germanprod.txt run/varb03/
	@sed -i 's/^varb=.*/varb=0.3/' run/varb03/Parameter.txt
	-$(BUILD)/olgui transition run/baseline run/varb03 -o run/transition
	$(BUILD)/olgui-plot --transition run/transition/transition.json
	cp run/transition/figures/transition.png docs/images/transition-varb03.png
	$(BUILD)/olgui -C run/baseline --tol 1e-6 --update anderson --json results.json --quiet
	$(BUILD)/olgui -C run/varb03 --tol 1e-6 --update anderson --json results.json --quiet
	$(BUILD)/olgui compare run/baseline run/varb03

# The tables of docs/model.md: the example and its theta reform solved to a
# tolerance on finer and finer asset grids, and on grids refined in both
# assets and the benefit base with either saving choice (scripts/grid-table --help).
grid-table: program
	scripts/grid-table --build $(BUILD)
	scripts/grid-table --build $(BUILD) --grids 50x5,100x10,200x20,400x40 --assets grid,continuous

# The 3 x 2 sweep of the README, on the cores of this machine.
sweep: program
	$(BUILD)/olgui sweep examples/sweeps/theta-varb.txt -o run/theta-varb

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs, the manual pages, the guides, the toolbox library and the
# Python package (in PREFIX/lib/python3/dist-packages) under PREFIX (no
# root needed for one of your own, e.g. PREFIX=$$HOME/.local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages olgui, libolgui-toolbox0, libolgui-toolbox-dev and
# python3-olgui (NAME_VERSION_ARCH.deb), in the build folder.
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
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target olgui olgui_unit_tests olgui_system_tests olgui_toolbox_shared \
	    -- --no-print-directory
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE 'slow|mpi'

# What runs on several threads, under ThreadSanitizer: the tests of the
# thread primitives, of the workers and of a period solved at once, the
# transitions (each period's households and walks on a team of threads),
# the end-to-end cases on several threads, and three iterations of the
# bound case on 8 threads, where searches are found ahead and helped.
# clang's OpenMP runtime is not instrumented; its tool archer (libomp-dev),
# loaded through OMP_TOOL_LIBRARIES, tells ThreadSanitizer how the
# runtime's start, end and barriers of a parallel region order the threads,
# and ignore_noninstrumented_modules keeps reports off the runtime's own
# accesses. halt_on_error: the first report ends the run, and fails it.
# The interrupted transitions stop at the n-th file opened for writing,
# and clang's OpenMP runtime opens one of its own (in /dev/shm), so they
# stay out.
ARCHER ?= $(firstword $(wildcard /usr/lib/llvm-*/lib/libarcher.so))
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:ignore_noninstrumented_modules=1 \
           OMP_TOOL_LIBRARIES=$(ARCHER)
TSAN_TESTS = 'EntryGate|HelpDesk|Workers\.|Households\.|^Transition\.|Reform\.TheDocuments|_threads_[2-9]'
tsan:
	@scripts/install-deps clang
	@CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Release \
	    -DOLGUI_THREAD_SANITIZE=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target olgui olgui_unit_tests olgui_system_tests \
	    -- --no-print-directory
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -R $(TSAN_TESTS)
	@rm -rf $(TSAN_BUILD)/bound && mkdir -p $(TSAN_BUILD)/bound
	@cp bench/cases/bound/Parameter.txt bench/cases/bound/germanprod.txt $(TSAN_BUILD)/bound/
	$(TSAN_ENV) $(TSAN_BUILD)/olgui -C $(TSAN_BUILD)/bound --quiet --threads 8 --iterations 3

# The libFuzzer harnesses of the input readers, FUZZ_SECONDS each, on
# FUZZ_JOBS processes; what they write stays in $(FUZZ_BUILD).
FUZZ_JOBS ?= 1
fuzz:
	@scripts/install-deps clang
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
	    -DOLGUI_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_param_reader fuzz_profile_reader \
	    -- --no-print-directory
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The C++ sources as .clang-format lays them out: format-check lists what
# differs and fails, format rewrites it.
FORMATTED = git ls-files -z '*.cpp' '*.hpp' | xargs -0
format-check:
	@scripts/install-deps format
	@$(FORMATTED) clang-format --dry-run --Werror

format:
	@scripts/install-deps format
	@$(FORMATTED) clang-format -i

# Each folder of src/ includes only the folders its row of the table of
# layers in docs/architecture.md lists.
check-layers:
	@scripts/check-layers

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) run
