# The two commands of the README. Both install what is missing and configure;
# `make run` then builds the programs and their data and starts Zelqo3,
# `make test` builds everything and runs every test.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Extra arguments for every benchmark program, e.g. BENCH_ARGS=--benchmark_filter=Open
BENCH_ARGS ?=

.PHONY: all deps configure build programs run test bench install package check-package clean format

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the program folder holds: no tests, benchmarks or fuzzers.
programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zelqo_programs

run: programs
	$(BUILD_DIR)/bin/Zelqo3

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# `make install` puts the programs, plug-ins and shipped data under PREFIX
# (bin/, lib/zelqo/, lib/zelqo/Contests/, share/zelqo/); DESTDIR stages it elsewhere.
# `make package` builds the Debian package build/zelqo_<version>_<arch>.deb,
# `make check-package` checks it (scripts/check-package.sh).
PREFIX ?= /usr/local

install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: programs
	cd $(BUILD_DIR) && cpack -G DEB

check-package: package
	@bash scripts/check-package.sh $(BUILD_DIR)

# Benchmarks run on a Release build and print each figure beside its target;
# the summary at the end lists the targets missed.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target zelqo_benchmarks
	@bash scripts/run-benchmarks.sh $(BENCH_DIR)/bench $(BENCH_ARGS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
