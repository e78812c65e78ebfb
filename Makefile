# make        builds the program (build/surname-first)
# make run    builds and runs it
# make test   builds and runs every test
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
	    apt-get install -y -qq --no-install-recommends $$missing; \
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

# The letter table, regenerated from its pinned source.
LETTERS_TGZ := build/unicode-8.0.0-0.7.5.tgz

$(LETTERS_TGZ):
	$(call install,npm python3)
	mkdir -p build
	npm pack --silent --pack-destination build unicode-8.0.0@0.7.5 >/dev/null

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
