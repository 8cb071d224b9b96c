# Two commands matter: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: play test bench build install clean

build:
	@test -f $(BUILD)/release/CMakeCache.txt || cmake -S . -B $(BUILD)/release $(GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

play: build
	@$(BUILD)/release/flipside $(ARGS)

test:
	@test -f $(BUILD)/test/CMakeCache.txt || cmake -S . -B $(BUILD)/test $(GEN) -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

bench:
	@test -f $(BUILD)/bench/CMakeCache.txt || cmake -S . -B $(BUILD)/bench $(GEN) -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	cmake --install $(BUILD)/release --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD)
