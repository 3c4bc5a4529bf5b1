# Thin front end over CMake: `make run` starts the animation, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
TEST_JOBS ?= $(shell nproc)
# The Debian package: a Release build of its own, without the tests.
PACKAGE_BUILD ?= build-package

.PHONY: all run test package bench picture clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD)/rumo $(ARGS)

# ctest runs the in-memory cases in parallel and those that start processes
# one at a time. The package tests look for the package in RUMO_PACKAGE_BUILD.
test: all package
	cd $(BUILD) && RUMO_PACKAGE_BUILD='$(abspath $(PACKAGE_BUILD))' ctest -j $(TEST_JOBS) --output-on-failure

package:
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUMO_BUILD_TESTS=OFF
	cmake --build $(PACKAGE_BUILD) --target package

# Benchmarks: an optimised build of its own, then every measurement in one
# table, printed alone; what the build and the benchmark library say goes
# to the log that the table's last line names.
bench:
	@mkdir -p build-bench
	@echo "Building build-bench and measuring, about two and a half minutes..."
	@{ cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUMO_BUILD_TESTS=OFF \
	     -DRUMO_BUILD_BENCHMARKS=ON && cmake --build build-bench; } >build-bench/benchmarks.log 2>&1 \
	  || { tail -n 30 build-bench/benchmarks.log; echo "The build failed: build-bench/benchmarks.log"; exit 1; }
	@bench/run_benchmarks build-bench build-bench/benchmarks.log

# The animated picture of the README, recorded from the real program; not part of the tests.
picture:
	doc/make-picture

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)
