# Front door over one CMake build in build/ (and build-sanitize/ for the
# sanitizer run). Every target configures on demand.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
SAN_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
DEMO_DIR := $(BUILD)/demo

.PHONY: all demo test test-sanitize bench fuzz format clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Runs zelscan on the bundled example in a scratch copy under build/, so
# the report files it writes never land in the source tree.
demo: all
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR) && cp -R examples/demo/. $(DEMO_DIR)/
	cd $(DEMO_DIR) && sh ./run-demo.sh ../zelscan

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZS_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(BUILD) -DZS_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZS_FUZZ=ON -DZS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
