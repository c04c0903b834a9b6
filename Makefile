# The two commands a user needs: `make run` and `make test`.
#   make build   programs at build/k2chr, build/celtrim and build/chrconv (Release)
#   make run     build, then start k2chr in a window (ARGS="..." passes arguments)
#   make test    build, the test suite, the sanitizer build and its tests,
#                a short run of every fuzz target
#   make bench   the benchmarks, each with its ratio against a baseline
#   make clean   remove the build trees

JOBS      ?= $(shell nproc)
FUZZ_TIME ?= 20
ARGS      ?=

BUILD     := build
ASAN      := build-asan
FUZZ      := build-fuzz

.PHONY: all deps build run test unit asan fuzz bench clean
all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/k2chr $(ARGS)

test: unit asan fuzz

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DK2_SANITIZE=ON
	cmake --build $(ASAN) -j$(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

# libFuzzer needs clang: its own tree, only the fuzz binaries. Each target
# runs for FUZZ_TIME seconds, one after the other; new inputs go to a
# scratch corpus in the build tree, never into the committed seeds.
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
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

bench: build
	@set -e; found=0; for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; found=1; echo "== $$b"; $$b; \
	done; [ $$found = 1 ] || echo "bench: no benchmarks built"

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
