# The everyday commands; see README.md.
JOBS ?= $(shell nproc)
# Where `make package` builds; the package checks build in a folder of their own.
PACKAGE_DIR ?= build-package
# OFF makes a test that skips a case fail, as CI wants; ON lists the skipped cases after the run.
TESTS_MAY_SKIP ?= ON
# A folder of other projects' icon files with their truth.tsv, checked by a test when it is set.
EXTERNAL_CORPUS ?=
# A folder of real animated cursors with their play.tsv and truth.tsv, checked the same way.
EXTERNAL_ANI_CORPUS ?=

.PHONY: setup setup-run program run samples build test package deb asan tsan test-scalar-png clean

setup:
	@bash scripts/setup test

setup-run:
	@bash scripts/setup run

# The program and the files it reads, from the run set alone. A tree that is configured already
# keeps its settings, so one that `make test` has set up keeps its tests.
program: setup-run
	cmake --preset default $(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF -DTROVELLA_BENCH=OFF)
	cmake --build --preset default -j $(JOBS) --target trovella

run: program
	./build/bin/trovella

# The sample folder, build/samples/.
samples: program
	cmake --build --preset default -j $(JOBS) --target samples

build: setup
	cmake --preset default -DBUILD_TESTING=ON -DTROVELLA_BENCH=ON -DTROVELLA_WERROR=ON \
	  -DTROVELLA_TESTS_MAY_SKIP=$(TESTS_MAY_SKIP) -DTROVELLA_EXTERNAL_CORPUS=$(EXTERNAL_CORPUS) \
	  -DTROVELLA_EXTERNAL_ANI_CORPUS=$(EXTERNAL_ANI_CORPUS)
	cmake --build --preset default -j $(JOBS)

# The cases the last ctest run in the tree $(1) skipped on this machine, and why.
skipped_cases = grep -h '^SKIP ' $(1)/Testing/Temporary/LastTest.log 2>/dev/null | sed 's/^/skipped: /'

# Runs the tests of the tree $(1) with ctest's arguments $(2), then names every case a test
# skipped on this machine and why, keeping ctest's exit status.
define run_tests
	@status=0; ctest $(2) -j $(JOBS) || status=$$?; $(call skipped_cases,$(1)); exit $$status
endef

# The same for every test of the tree $(1) (ctest preset $(2)) but those labelled $(3): the long
# ones (label long: the package build, the desktop sessions, the print scheduler) first, one at
# a time and with their output as it comes, so that half a minute of work is seen to go on; then
# the others in parallel, on the package the first ones built.
define run_tests_long_first
	@status=0; \
	  ctest --preset $(2) -V -L '^long$$' $(if $(3),-LE '^($(3))$$') || status=$$?; \
	  skipped=$$($(call skipped_cases,$(1))); \
	  ctest --preset $(2) -j $(JOBS) -LE '^(long$(if $(3),|$(3)))$$' -FS '^package$$' \
	    || status=$$?; \
	  [ -z "$$skipped" ] || echo "$$skipped"; $(call skipped_cases,$(1)); exit $$status
endef

test: build
	$(call run_tests_long_first,build,default)

package: setup
	@$(MAKE) --no-print-directory deb

# The source and binary packages, built by dpkg-buildpackage, without the setup. It writes them
# beside the tree it builds, so it builds a copy in PACKAGE_DIR: the files git knows (tracked and
# new ones), or, in a tree without git, all but the build folders. Copied and built under umask
# 022, the packages are the same whatever the builder's umask.
PACKAGE_SOURCE = $(PACKAGE_DIR)/trovella-$(shell dpkg-parsechangelog -S Version)
deb:
	rm -rf $(PACKAGE_DIR)/trovella[-_]*
	umask 022 && mkdir -p $(PACKAGE_SOURCE) && \
	if [ -e .git ]; then git ls-files -z --cached --others --exclude-standard; \
	else find . -path ./.git -prune -o -path './build*' -prune -o ! -type d -print0; fi | \
	  tar --null --files-from=- -cf - | tar -xf - --no-same-permissions -C $(PACKAGE_SOURCE) && \
	cd $(PACKAGE_SOURCE) && dpkg-buildpackage -us -uc -J$(JOBS)

asan: setup
	cmake --preset asan -DTROVELLA_TESTS_MAY_SKIP=$(TESTS_MAY_SKIP)
	cmake --build --preset asan -j $(JOBS)
	$(call run_tests_long_first,build-asan,asan,install)

# The windows' tests with ThreadSanitizer: the threads that read files, list folders and hand
# sheets over, and the windows they report to. tests/tsan.supp names what is Qt's own.
tsan: setup
	cmake --preset tsan -DTROVELLA_TESTS_MAY_SKIP=$(TESTS_MAY_SKIP)
	cmake --build --preset tsan -j $(JOBS)
	$(call run_tests,build-tsan,--preset tsan)

# The decoder's tests, and the corpus when EXTERNAL_CORPUS is set, with PNG rows unfiltered by the
# plain filters that a machine without SSE2 runs.
test-scalar-png: setup
	cmake --preset scalar-png -DTROVELLA_TESTS_MAY_SKIP=$(TESTS_MAY_SKIP) \
	  -DTROVELLA_EXTERNAL_CORPUS=$(EXTERNAL_CORPUS)
	cmake --build --preset scalar-png -j $(JOBS)
	$(call run_tests,build-scalar-png,--preset scalar-png)

clean:
	rm -rf build build-asan build-tsan build-scalar-png build-fuzz build-package

# A short run of each fuzz target, FUZZ_SECONDS each, seeded from icons our encoder writes (the
# thumbnail's seeds start with a size), and from programs and animated cursors our program and
# .ani encoders write. Inputs of any length up to 256 KiB, the longest seed's, are tried from the
# start.
FUZZ_SECONDS ?= 50
FUZZ_TARGETS = fuzz_icondecoder fuzz_filesource fuzz_thumbnail fuzz_program fuzz_animatedcursor
.PHONY: fuzz
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	rm -rf build-fuzz/corpus && mkdir -p $(addprefix build-fuzz/corpus/,$(FUZZ_TARGETS))
	./build-fuzz/bin/fuzz_seeds build-fuzz/corpus/fuzz_icondecoder
	./build-fuzz/bin/fuzz_seeds build-fuzz/corpus/fuzz_filesource
	./build-fuzz/bin/fuzz_seeds --size-prefixed build-fuzz/corpus/fuzz_thumbnail
	./build-fuzz/bin/fuzz_seeds --programs build-fuzz/corpus/fuzz_program
	./build-fuzz/bin/fuzz_seeds --animated-cursors build-fuzz/corpus/fuzz_animatedcursor
	set -e; for target in $(FUZZ_TARGETS); do \
	  ./build-fuzz/bin/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=262144 -len_control=0 \
	    -rss_limit_mb=2048 build-fuzz/corpus/$$target; \
	done

# Figures of the loader, the main window, the folder chooser and costly files; see README.md.
.PHONY: bench screenshot
bench: build
	./build/bin/bench_decoder
	./build/bin/bench_pages
	./build/bin/bench_dirlist
	./build/bin/bench_hostile
	./build/bin/bench_programs
	./build/bin/bench_viewer
	./build/bin/bench_containers

# The README's screenshot, taken on a virtual display.
screenshot: build
	bash scripts/screenshot
