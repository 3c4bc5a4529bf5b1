# Thin front end over CMake: `make run` starts the animation, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all run test clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD)/rumo $(ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure

clean:
	rm -rf $(BUILD)
