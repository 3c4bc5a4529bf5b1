# Thin front end over CMake: `make run` starts the animation, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
TEST_JOBS ?= $(shell nproc)

.PHONY: all run test bench clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD)/rumo $(ARGS)

# ctest runs the in-memory cases in parallel and those that start processes
# one at a time.
test: all
	cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure

# Benchmarks: an optimised build of its own, then every measurement in one table.
bench:
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUMO_BUILD_TESTS=OFF -DRUMO_BUILD_BENCHMARKS=ON
	cmake --build build-bench
	bench/run_benchmarks build-bench

clean:
	rm -rf $(BUILD)
