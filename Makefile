# Two commands matter: `make play` and `make test`. Both first install what
# the machine lacks (scripts/setup) and configure their build folder when it
# has none (scripts/configure). `make check` runs what takes too long for
# every commit: the tests labelled `long` and longer fuzz runs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Each fuzz target's run within `make test`, and within `make check`, in seconds.
FUZZ_SECONDS ?= 15
CHECK_FUZZ_SECONDS ?= 120
# End-to-end tests mostly wait on a screen: more of them than cores run at once.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
# Whether clang can link a libFuzzer target here.
CAN_FUZZ = echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1

.PHONY: play test check test-build bench build install clean fuzz clang-test fuzz-run windows windows-test dist demo picture dist-test web web-serve web-bench

build:
	@scripts/setup build
	@scripts/configure $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

play: build
	@$(BUILD)/release/flipside $(ARGS)

# g++ with ASan and UBSan: every test but the long ones; then, when clang is
# there, the unit tests once more under clang's sanitizers and a short run of
# each fuzz target. Tests labelled `long` (minutes of real-time play) are left to `make check`.
# Every part runs even when an earlier one fails; the end names what failed.
test: test-build
	@failed=""; \
	(cd $(BUILD)/test && ctest --output-on-failure -j $(TEST_JOBS) --label-exclude long) || failed="$$failed ctest"; \
	if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "clang is not installed: the clang pass and the fuzz runs are skipped"; \
	else \
	  $(MAKE) --no-print-directory clang-test || failed="$$failed clang-test"; \
	  if $(CAN_FUZZ); then \
	    $(MAKE) --no-print-directory fuzz-run || failed="$$failed fuzz-run"; \
	  else \
	    echo "clang has no libFuzzer (libclang-rt-dev): the fuzz runs are skipped"; \
	  fi; \
	fi; \
	if [ -n "$$failed" ]; then echo "make test FAILED in:$$failed"; exit 1; fi; \
	echo "make test: all passed"

test-build:
	@scripts/setup test
	@scripts/configure $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	@if command -v emcc >/dev/null 2>&1; then $(MAKE) --no-print-directory web >/dev/null; \
	else echo "emscripten is not installed: the page's tests are skipped"; fi

# The demo run that `flipside --demo` plays (data/demo.run), made again by
# its scripted player on the headless console: when the rules change, the
# demo's test says so.
demo: test-build
	$(BUILD)/test/tests/make_demo data/demo.run

# The README's pictures (doc/screenshot.png, doc/boss-wave.svg), made from
# the demo run's cast by a real kitty on a virtual X server and by termtosvg.
picture: build
	@scripts/setup picture
	scripts/picture $(BUILD)/release/flipside

# What `make test` leaves out, in the same builds: the tests labelled `long`
# (side by side), then each fuzz target for CHECK_FUZZ_SECONDS when clang
# can build them, then the Windows build's tests under wine, then the
# packages (dist-test). CI runs `make test` and then this.
check: test-build
	@failed=""; \
	(cd $(BUILD)/test && ctest --output-on-failure -j $(TEST_JOBS) --label-regex long) || failed="$$failed ctest"; \
	if command -v clang++ >/dev/null 2>&1 && $(CAN_FUZZ); then \
	  $(MAKE) --no-print-directory fuzz-run FUZZ_SECONDS=$(CHECK_FUZZ_SECONDS) || failed="$$failed fuzz-run"; \
	else \
	  echo "clang with libFuzzer is not installed: the long fuzz runs are skipped"; \
	fi; \
	$(MAKE) --no-print-directory windows-test || failed="$$failed windows-test"; \
	$(MAKE) --no-print-directory dist-test || failed="$$failed dist-test"; \
	if [ -n "$$failed" ]; then echo "make check FAILED in:$$failed"; exit 1; fi; \
	echo "make check: all passed"

# The same warnings as an error under clang too; this pass is mostly for
# clang's sanitizers, which catch what gcc's miss.
clang-test:
	@CC=clang CXX=clang++ scripts/configure $(BUILD)/clang -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON -DCMAKE_CXX_FLAGS=-DFLIPSIDE_NO_SIMD
	cmake --build $(BUILD)/clang -j $(JOBS) --target flipside_tests flipside_vterm_tests
	$(BUILD)/clang/tests/flipside_tests --gtest_brief=1
	$(BUILD)/clang/tests/flipside_vterm_tests --gtest_brief=1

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

# Windows: one static flipside.exe (no DLL beside it), cross-built with
# mingw-w64. Its tests need the Linux test build's frame_hash to compare with,
# and its flipside to verify the runs flipside.exe keeps.
WINDOWS_CONFIGURE = scripts/configure $(BUILD)/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_TESTS=ON \
  -DFLIPSIDE_LINUX_FRAME_HASH=$(abspath $(BUILD))/test/tests/frame_hash
windows:
	@scripts/setup windows
	@$(WINDOWS_CONFIGURE)
	cmake --build $(BUILD)/windows -j $(JOBS) --target flipside
	@ls -l $(BUILD)/windows/flipside.exe

# Under wine (CTest label `windows`): the platform-free unit tests, frame
# bytes against Linux, flipside.exe in tmux and in wine's console on Xvfb.
windows-test:
	@scripts/setup windows
	@scripts/configure $(BUILD)/test -DCMAKE_BUILD_TYPE=Debug -DFLIPSIDE_TESTS=ON -DFLIPSIDE_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS) --target frame_hash flipside
	@$(WINDOWS_CONFIGURE)
	cmake --build $(BUILD)/windows -j $(JOBS)
	cd $(BUILD)/windows && ctest --output-on-failure -L windows

# The browser: build/web/ is the whole page (index.html, the game's JS and
# wasm, xterm), for any static host; built with Debian's emscripten in
# build/wasm, optimised for size (what a page loads counts more than the
# microseconds of a frame's work). emcc finds its own node modules through
# NODE_PATH.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@scripts/setup web
	@$(WEB_ENV) emcmake scripts/configure $(BUILD)/wasm -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DFLIPSIDE_WEB_OUT=$(abspath $(BUILD))/web >/dev/null
	$(WEB_ENV) cmake --build $(BUILD)/wasm -j $(JOBS)
	@ls -l $(BUILD)/web

# Serves build/web on this machine only: open http://127.0.0.1:8000/
# (WEB_PORT= for another port).
WEB_PORT ?= 8000
web-serve: web
	python3 -m http.server --bind 127.0.0.1 --directory $(BUILD)/web $(WEB_PORT)

# The page's figures: the size of what it loads, load to the prompt, the
# pacing of a whole run (about 5 minutes) and the work per frame beside the
# native build's.
web-bench: web
	@scripts/setup bench
	@scripts/configure $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS) --target frame_hash
	node bench/web_figures.js $(BUILD)/web $(BUILD)/bench/bench/frame_hash $(BUILD)/wasm/console/os/web/frame_hash.js

# The packages, made by CPack from the install rules (cmake/packaging.cmake),
# each in a build of its own, and the source tarball of the commit checked
# out; all in $(BUILD)/dist, named with the version --version shows. The
# Debian package (the binary in /usr/games) and the fully static Linux
# binary are built with Debian's hardening flags.
VERSION = $(shell sed -n 's/^project.flipside VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DIST = $(abspath $(BUILD))/dist
HARDENED = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
HARDENED_FLAGS = "-DCMAKE_CXX_FLAGS=$$($(HARDENED) CPPFLAGS) $$($(HARDENED) CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$$($(HARDENED) LDFLAGS)"
dist: windows
	@scripts/setup dist
	@scripts/configure $(BUILD)/deb -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_INSTALL_BINDIR=games $(HARDENED_FLAGS)
	@scripts/configure $(BUILD)/static -DCMAKE_BUILD_TYPE=Release -DFLIPSIDE_STATIC=ON $(HARDENED_FLAGS)
	cmake --build $(BUILD)/deb -j $(JOBS)
	cmake --build $(BUILD)/static -j $(JOBS)
	cmake --build $(BUILD)/windows -j $(JOBS)
	rm -rf $(DIST)
	@set -e; for b in deb static windows; do \
	  (cd $(BUILD)/$$b && cpack -D CPACK_OUTPUT_FILE_PREFIX=$(DIST) >cpack.log 2>&1) || { cat $(BUILD)/$$b/cpack.log; exit 1; }; \
	done
	git archive --format=tar.gz --prefix=flipside-$(VERSION)/ -o $(DIST)/flipside-$(VERSION).tar.gz HEAD
	@ls -l $(DIST)

# The packages as a player uses them (tests/dist/packages.sh): the .deb
# installed and removed in a clean Debian root (made once with debootstrap
# and kept in $(BUILD)/debian-root), lintian, the static binary there and in
# an empty root, the zip's flipside.exe under wine. `make check` runs it.
dist-test: dist
	@scripts/setup dist-test
	bash tests/dist/packages.sh $(DIST) $(BUILD)

install: build
	cmake --install $(BUILD)/release --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD)
