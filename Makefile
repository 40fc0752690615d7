# make            install what is missing and build build/bin/tessara
# make demo       analyse the example bracket
# make test       run the tests
# make bench      measure the program's speed against its targets (docs/performance.md)
# make sanitize   run the tests under the address and undefined-behaviour sanitizers
# make fuzz       build the fuzz targets with clang and run each for FUZZ_SECONDS
# make format     format the sources; check-format only checks, tidy runs clang-tidy (its warnings are errors)

JOBS ?= $(shell nproc)
SOURCES = $(shell git ls-files '*.h' '*.cpp')
FUZZ_SECONDS ?= 10
FUZZERS = database_fuzzer envelope_fuzzer study_fuzzer

.PHONY: all packages demo test bench sanitize fuzz format check-format tidy clean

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

# Each fuzzer starts from its seeds and keeps what it finds in build-fuzz/corpus, never among the seeds.
fuzz: packages
	CXX=clang++ cmake --preset sanitize -B build-fuzz -DTESSARA_FUZZ=ON
	cmake --build build-fuzz --target $(FUZZERS)
	mkdir -p build-fuzz/corpus/database build-fuzz/corpus/study build-fuzz/corpus/envelope
	LSAN_OPTIONS=suppressions=cmake/lsan.supp build-fuzz/tests/database_fuzzer -max_total_time=$(FUZZ_SECONDS) \
		build-fuzz/corpus/database tests/fuzz/seeds/database
	build-fuzz/tests/study_fuzzer -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/study examples
	build-fuzz/tests/envelope_fuzzer -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/envelope tests/fuzz/seeds/database

format: packages
	@clang-format -i $(SOURCES)

check-format: packages
	@clang-format --dry-run --Werror $(SOURCES)

# Debian 12's default clang-tidy (14) cannot read std::source_location from its C++ library.
tidy: build/build.ninja
	run-clang-tidy-16 -quiet -p build -j $(JOBS) -clang-tidy-binary scripts/tidy-one

clean:
	rm -rf build build-sanitize build-fuzz
