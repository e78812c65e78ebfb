# make        builds the program (build/surname-first)
# make run    builds and runs it
# make test   builds and runs every test
# make bench  benchmarks the program and its engine against RE2 and PCRE2
# make windows       cross-builds the 32-bit Windows program
#                    (build-win32/surname-first.exe)
# make windows-test  builds it with its tests and runs them under Wine
# make fuzz   fuzzes the regular-expression engine, FUZZ_SECONDS (60) per target
# Each target first installs, with apt-get, the Debian packages it lacks.

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

BUILD_PACKAGES := cmake ninja-build g++
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libre2-dev pkg-config \
                 python3 strace

# $(call install,PACKAGES): apt-get install those of PACKAGES not installed.
define install
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${db:Status-Status}\n' $$p 2>/dev/null \
	    | grep -qx installed || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive \
	    apt-get install -y -qq --no-install-recommends $$missing \
	    >/dev/null; \
	fi
endef

.PHONY: all build run test sanitize letters check-letters format check-format

all: build

build:
	$(call install,$(BUILD_PACKAGES))
	cmake --preset default -DSURNAME_FIRST_TESTS=OFF
	cmake --build --preset default --target surname-first

run: build
	@./build/surname-first

test:
	$(call install,$(TEST_PACKAGES))
	cmake --preset default -DSURNAME_FIRST_TESTS=ON
	cmake --build --preset default
	ctest --preset default

sanitize:
	$(call install,$(TEST_PACKAGES))
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# libFuzzer targets, built with clang in build-fuzz. Each runs for
# FUZZ_SECONDS from its seeds in fuzz/corpus and what earlier runs found;
# an input that fails is kept in build-fuzz/crashes/TARGET/ and the run fails.
FUZZ_PACKAGES := cmake ninja-build clang-14 libclang-rt-14-dev libre2-dev \
                 pkg-config
FUZZ_TARGETS := pattern template text
FUZZ_SECONDS := 60

.PHONY: fuzz
fuzz:
	$(call install,$(FUZZ_PACKAGES))
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSURNAME_FIRST_WERROR=ON \
	  -DSURNAME_FIRST_TESTS=OFF -DSURNAME_FIRST_FUZZ=ON
	cmake --build build-fuzz --target $(FUZZ_TARGETS:%=%_fuzzer)
	@failed=; for t in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$t build-fuzz/crashes/$$t; \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s"; \
	  build-fuzz/fuzz/$${t}_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -timeout=10 -dict=fuzz/$$t.dict -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t/ \
	    build-fuzz/corpus/$$t fuzz/corpus/$$t || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzzing failed:$$failed"; exit 1; fi

# The 32-bit Windows program, cross-built with MinGW-w64 in build-win32 and
# tested under Wine (wine32 is an i386 package, hence the architecture).
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-i686-posix
WINDOWS_TEST_PACKAGES := $(WINDOWS_PACKAGES) googletest python3 wine \
                         wine32:i386

.PHONY: windows windows-test
windows:
	$(call install,$(WINDOWS_PACKAGES))
	cmake --preset win32 -DSURNAME_FIRST_TESTS=OFF
	cmake --build --preset win32 --target surname-first

windows-test: windows
	@dpkg --print-foreign-architectures | grep -qx i386 || \
	  $(SUDO) dpkg --add-architecture i386
	$(call install,$(WINDOWS_TEST_PACKAGES))
	cmake --preset win32 -DSURNAME_FIRST_TESTS=ON
	cmake --build --preset win32
	ctest --preset win32

# Benchmarks, run by hand and never by CI: the engine against RE2 and
# PCRE2-JIT on large inputs, its peak memory, and the whole program against
# a floor program that only makes the same ten writes. Built in build-bench;
# takes a few minutes and prints the tables at the end.
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev libre2-dev libpcre2-dev \
                  pkg-config python3 valgrind strace

.PHONY: bench
bench:
	$(call install,$(BENCH_PACKAGES))
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DSURNAME_FIRST_WERROR=ON -DSURNAME_FIRST_TESTS=OFF \
	  -DSURNAME_FIRST_BENCH=ON
	cmake --build build-bench --target surname-first regex_bench floor
	python3 bench/report.py build-bench

# The letter table, regenerated from its pinned source.
LETTERS_TGZ := build/unicode-8.0.0-0.7.5.tgz

# An npm already on the PATH serves, whatever package brought it: Debian's
# npm cannot be installed beside Node's own builds, which bundle theirs.
$(LETTERS_TGZ):
	$(call install,python3 $(if $(shell command -v npm),,npm))
	mkdir -p build
	npm pack --loglevel=error --pack-destination build unicode-8.0.0@0.7.5 \
	  >/dev/null

letters: $(LETTERS_TGZ)
	python3 tools/gen_letters.py $(LETTERS_TGZ) platform/letters.cpp

check-letters: $(LETTERS_TGZ)
	python3 tools/gen_letters.py $(LETTERS_TGZ) build/letters.cpp
	cmp platform/letters.cpp build/letters.cpp

SOURCES = $(shell git ls-files '*.cpp' '*.hpp' '*.c' '*.h')

format:
	$(call install,clang-format)
	clang-format -i $(SOURCES)

check-format:
	$(call install,clang-format)
	clang-format --dry-run --Werror $(SOURCES)
