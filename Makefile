# Front door over one CMake build in build/ (and build-sanitize/ for the
# sanitizer run). Every target configures on demand.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
SAN_BUILD := build-sanitize
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
DEMO_DIR := $(BUILD)/demo

.PHONY: all demo test test-sanitize test-tsan bench fuzz format readme-messages clean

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
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every case in one process, one after another and on several threads at
# once, each on its own session: ThreadSanitizer must find nothing.
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZS_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target session_runs
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/session_runs

bench:
	cmake -S . -B $(BUILD) -DZS_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZS_FUZZ=ON -DZS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The project's own sources only: the case fixtures under tests/cases are
# inputs whose bytes the cases depend on.
format:
	find src tests bench fuzz -path tests/cases -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

# The README's message table, made again from docs/messages.
readme-messages: all
	ZS_UPDATE_README=1 $(BUILD)/reports_tests --gtest_filter='MessageCatalog.ReadmeTableIsMadeFromTheExplanations'

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
