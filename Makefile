# The everyday commands; see README.md.
JOBS ?= $(shell nproc)

.PHONY: setup build run test package asan clean

setup:
	@bash scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/bin/trovella

test: build
	ctest --preset default -j $(JOBS)

package: build
	cd build && cpack -G DEB

asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS) -LE install

clean:
	rm -rf build build-asan build-fuzz

# A short fuzz run of the icon decoder, seeded from icons our encoder writes.
FUZZ_SECONDS ?= 60
.PHONY: fuzz
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
	./build-fuzz/bin/fuzz_seeds build-fuzz/corpus
	./build-fuzz/bin/fuzz_icondecoder -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 build-fuzz/corpus

# Figures of the loader and the main window; see README.md.
.PHONY: bench screenshot
bench: build
	./build/bin/bench_decoder
	./build/bin/bench_pages

# The README's screenshot, taken on a virtual display.
screenshot: build
	bash scripts/screenshot
