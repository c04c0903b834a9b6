# The two commands a user needs: `make run` and `make test`.
#   make build      the programs only, at build/k2chr, build/celtrim and build/chrconv
#                   (Release)
#   make run        build, then start k2chr in a window on a copy of the sample
#                   character in work/ (ARGS="..." passes arguments)
#   make install    install under PREFIX (default /usr/local); DESTDIR honoured
#   make uninstall  remove what the last install put there
#   make package    a Debian package (build-package/k2chr_*.deb), built in a
#                   tree of its own for /usr: it changes nothing of build/
#   make test       the layer guard (scripts/check-layers: includes and links),
#                   the format check, build (-Werror), the test suite,
#                   clang-tidy, the sanitizer build and its tests, the
#                   ThreadSanitizer build of the threaded code's tests, a
#                   short run of every fuzz target
#   make bench      the benchmarks, each with its ratio against a baseline
#   make clean      remove the build trees

JOBS      ?= $(shell nproc)
FUZZ_TIME ?= 20
ARGS      ?=
PREFIX    ?= /usr/local

BUILD     := build
ASAN      := build-asan
TSAN      := build-tsan
FUZZ      := build-fuzz
PACKAGE   := build-package

# K2_TESTS=OFF leaves the tests, benchmarks and fuzz targets out.
CONFIGURE := cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps layers format build run install uninstall package test unit tidy asan tsan fuzz bench clean
all: build

deps:
	@scripts/install-deps test

build:
	@scripts/install-deps build
	$(CONFIGURE) -DK2_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j$(JOBS)

# The editor lists and saves files in its current folder: it runs in work/
# (ignored by git) on a copy of the sample, which stays there between runs.
run: build
	@mkdir -p work
	@[ -e work/walker.chr ] || cp examples/walker.chr work/
	cd work && ../$(BUILD)/k2chr walker.chr $(ARGS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

# The package has a tree of its own: build/ keeps its prefix and the record
# of what make install put where, for make uninstall.
package:
	@scripts/install-deps package
	cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DK2_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE) -j$(JOBS)
	cd $(PACKAGE) && cpack -G DEB

test: layers format unit tidy asan tsan fuzz

# Every #include and every link follows the layers (HACKING.md); runs
# before any build.
layers:
	@scripts/install-deps test
	@python3 scripts/check-layers

# Every tracked source is formatted as .clang-format says.
format:
	@scripts/check-format

unit: layers
	$(CONFIGURE) -DK2_TESTS=ON -DK2_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# clang-tidy with the checks of .clang-tidy on every source of the build.
tidy: layers
	$(CONFIGURE) -DK2_TESTS=ON -DK2_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	@scripts/check-tidy $(BUILD) $(JOBS)

asan: layers
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_SANITIZE=ON -DK2_TESTS=ON -DK2_WERROR=ON
	cmake --build $(ASAN) -j$(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

# ThreadSanitizer on the threaded code: celtrim's resize, chrconv's batch
# and its sheet reading; only their programs and tests are built.
tsan: layers
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_TSAN=ON -DK2_TESTS=ON -DK2_WERROR=ON
	cmake --build $(TSAN) -j$(JOBS) --target celtrim chrconv test_celtrim test_chrconv
	ctest --test-dir $(TSAN) --output-on-failure -j$(JOBS) -L '^(celtrim|chrconv)$$'

# libFuzzer needs clang: its own tree, only the fuzz binaries. Each target
# runs for FUZZ_TIME seconds, one after the other; new inputs go to a
# scratch corpus in the build tree, never into the committed seeds.
fuzz: layers
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_TESTS=ON -DK2_WERROR=ON \
	  -DK2_SANITIZE=ON -DK2_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
	cmake --build $(FUZZ) -j$(JOBS) --target fuzz_targets
	@set -e; for f in $(FUZZ)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; \
	  name=$${f##*/fuzz_}; \
	  mkdir -p $(FUZZ)/corpus/$$name $(FUZZ)/artifacts/$$name; \
	  echo "fuzz: $$name for $(FUZZ_TIME) s"; \
	  $$f -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 -print_final_stats=0 \
	    -artifact_prefix=$(FUZZ)/artifacts/$$name/ \
	    $(FUZZ)/corpus/$$name fuzz/seeds/$$name 2>$(FUZZ)/corpus/$$name.log \
	    || { tail -n 40 $(FUZZ)/corpus/$$name.log; \
	         echo "fuzz: $$name failed; the input is in $(FUZZ)/artifacts/$$name/"; exit 1; }; \
	done

bench:
	@scripts/install-deps bench
	$(CONFIGURE) -DK2_TESTS=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j$(JOBS)
	@set -e; found=0; for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; found=1; echo "== $$b"; $$b; \
	done; [ $$found = 1 ] || echo "bench: no benchmarks built"

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(FUZZ) $(PACKAGE)
