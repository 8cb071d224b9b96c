# Two commands matter: `make play` and `make test`. Both first install what
# the machine lacks (scripts/setup) and configure their build folder when it
# has none (scripts/configure).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Each fuzz target's run within `make test`, in seconds.
FUZZ_SECONDS ?= 15
# Whether clang can link a libFuzzer target here.
CAN_FUZZ = echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1

.PHONY: play test bench build install clean fuzz clang-test fuzz-run

build:
	@scripts/setup build
	@scripts/configure $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

play: build
	@$(BUILD)/release/flipside $(ARGS)

# g++ with ASan and UBSan: every test; then, when clang is there, the unit
# tests once more under clang's sanitizers and a short run of each fuzz target.
test:
	@scripts/setup test
	@scripts/configure $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "clang is not installed: the clang pass and the fuzz runs are skipped"; \
	elif ! $(CAN_FUZZ); then \
	  $(MAKE) --no-print-directory clang-test && \
	  echo "clang has no libFuzzer (libclang-rt-dev): the fuzz runs are skipped"; \
	else \
	  $(MAKE) --no-print-directory clang-test fuzz-run; \
	fi

# The same warnings as an error under clang too; this pass is mostly for
# clang's sanitizers, which catch what gcc's miss.
clang-test:
	@CC=clang CXX=clang++ scripts/configure $(BUILD)/clang -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON
	cmake --build $(BUILD)/clang -j $(JOBS) --target flipside_tests
	$(BUILD)/clang/tests/flipside_tests --gtest_brief=1

# libFuzzer targets (clang only): fuzz/*.cpp, one binary each.
fuzz:
	@scripts/setup test
	@CC=clang CXX=clang++ scripts/configure $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLIPSIDE_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz

# Each target for FUZZ_SECONDS, from the seeds in fuzz/corpus/NAME; new inputs
# are kept in the build folder, a crash leaves its input there too.
fuzz-run: fuzz
	@set -e; for f in $(BUILD)/fuzz/fuzz/fuzz_*; do \
	  name=$$(basename $$f); \
	  mkdir -p $(BUILD)/fuzz/corpus/$$name $(BUILD)/fuzz/crashes; \
	  echo "== $$name, $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(BUILD)/fuzz/crashes/$$name- \
	    $(BUILD)/fuzz/corpus/$$name fuzz/corpus/$$name 2>$(BUILD)/fuzz/$$name.log \
	    || { tail -40 $(BUILD)/fuzz/$$name.log; exit 1; }; \
	  grep -E '^(stat::number_of_executed_units|#[0-9]+.*DONE)' $(BUILD)/fuzz/$$name.log || true; \
	done

bench:
	@scripts/setup bench
	@scripts/configure $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== frames by kind, and the hash of the bytes presented"
	@$(BUILD)/bench/bench/frame_kinds
	@echo "== exec to the access-code prompt, beside a C++ program built the same way"
	bench/start_to_prompt.py $(BUILD)/bench/flipside $(BUILD)/bench/bench/hello_prompt 20
	@echo "== CPU while playing (release build)"
	@$(MAKE) --no-print-directory build >/dev/null
	bench/cpu_while_playing.sh $(BUILD)/release/flipside $(BUILD)/bench/bench/frame_loop_floor 30 3

install: build
	cmake --install $(BUILD)/release --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD)
