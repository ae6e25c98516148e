# make build | run | test | bench | soak | screenshot | format | clean
# Each target first installs the Debian packages it needs that are missing.

JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench

.PHONY: build run test unit-test asan-test bench soak screenshot format clean deps-build deps-test deps-bench

deps-build:
	@scripts/install-deps.sh build
deps-test:
	@scripts/install-deps.sh test
deps-bench:
	@scripts/install-deps.sh bench

build: deps-build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWARM_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target swarm

run: build
	./$(BUILD)/swarm

# The plain build and the sanitizer build, each with every test. The tests
# start and stop their own Xvfb servers.
test: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWARM_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSWARM_SANITIZE=ON -DSWARM_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps-bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSWARM_TESTS=OFF -DSWARM_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@scripts/bench.sh $(BENCH_BUILD)

soak: deps-test build
	@scripts/soak.sh $(BUILD)/swarm 60

screenshot: deps-test build
	@scripts/screenshot.sh $(BUILD)/swarm docs/swarm.png

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
