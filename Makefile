# make            install what is missing and build build/bin/tessara
# make demo       analyse the example bracket
# make test       run the tests
# make bench      measure the program's speed against its targets (docs/performance.md)
# make sanitize   run the tests under the address and undefined-behaviour sanitizers
# make format     format the sources; check-format only checks, tidy runs clang-tidy

JOBS ?= $(shell nproc)
SOURCES = $(shell git ls-files '*.h' '*.cpp')

.PHONY: all packages demo test bench sanitize format check-format tidy clean

all: build/build.ninja
	cmake --build build --target tessara

packages:
	@scripts/install-packages

build/build.ninja: | packages
	cmake --preset release

demo: all
	build/bin/tessara run examples/bracket.toml -o build/demo
	@echo "The results and their pictures are in build/demo."

test: build/build.ninja
	cmake --build build
	ctest --test-dir build --output-on-failure -j $(JOBS)

bench: build/build.ninja
	cmake --build build --target tessara servers call_timer
	python3 bench/run.py build --json build/bench/figures.json

sanitize: packages
	cmake --preset sanitize
	cmake --build build-sanitize
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

format: packages
	@clang-format -i $(SOURCES)

check-format: packages
	@clang-format --dry-run --Werror $(SOURCES)

# Debian 12's default clang-tidy (14) cannot read std::source_location from its C++ library.
tidy: build/build.ninja
	run-clang-tidy-16 -quiet -p build -j $(JOBS)

clean:
	rm -rf build build-sanitize
