# The two commands of the project: `make run` and `make test`. Both set up what is missing first.
SHELL := /bin/bash
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
SANITIZE_DIR := build-sanitize

.PHONY: run test deps configure build test-native test-web test-engine test-sanitize test-windows bench fuzz format clean

run: build
	@if [[ -z "$$DISPLAY" && -z "$$WAYLAND_DISPLAY" ]]; then \
		echo "No graphical display found (DISPLAY and WAYLAND_DISPLAY are unset): TORLU needs a desktop session to open its windows."; \
		echo "Run 'make run' from a desktop session, or try it headless with: xvfb-run -a $(BUILD_DIR)/torlu"; \
		exit 1; \
	fi
	@# The web engine's sandbox refuses to run as root; a root session gets it switched off.
	@if [[ $$(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi; $(BUILD_DIR)/torlu

test: build test-native test-web test-engine test-windows

deps:
	@bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test-native:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-web:
	@if [[ -f web/package.json ]]; then \
		cd web && npm test && npm run test:e2e; \
	fi

# The web interface inside the real application (Qt's web engine), under an X server of its own.
test-engine:
	@if [[ -f web/package.json ]]; then \
		cd web && TORLU_BUILD_DIR="$(abspath $(BUILD_DIR))" npm run test:engine; \
	fi

# The native suites again under the address and undefined-behaviour sanitizers, with the built-in
# page in place of the web interface. Its own build folder is kept, so a later run builds only
# what changed.
test-sanitize: deps
	cmake --preset sanitize $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# The core, its test suites and torlu-invoke.exe cross-built for 64-bit Windows (mingw-w64, in
# build-windows/) and run under Wine, in a Wine prefix of its own.
test-windows: deps
	JOBS=$(JOBS) bash scripts/test-windows

bench: build
	$(BUILD_DIR)/bench/torlu-bench
	node --experimental-websocket bench/desktop/desktop_bench.mjs --build $(BUILD_DIR)

# The libFuzzer targets (fuzz/), built with clang in their own folder and run FUZZ_SECONDS each.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++-19 -DTORLU_FUZZ=ON -DTORLU_SHELL=OFF -DTORLU_WEB=OFF -DTORLU_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

format:
	find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) dist
