# Front door over one CMake build in build/ (and build-sanitize/ for the
# sanitizer run). Every target configures on demand.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
SAN_BUILD := build-sanitize
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
WIN_BUILD := build-windows
DEMO_DIR := $(BUILD)/demo

# The Windows build: Debian's MinGW-w64 cross compiler, GoogleTest built from
# Debian's googletest sources, and the programs and tests run under Wine
# (Debian's wine64 keeps its loader out of PATH) in a prefix of the build's
# own. Wine is quiet, finds non-ASCII names as UTF-8, and sets up no .NET or
# browser engine in the prefix.
WINE ?= $(firstword $(wildcard /usr/lib/wine/wine64) wine64)
WIN_ENV := WINEPREFIX=$(CURDIR)/$(WIN_BUILD)/wine-prefix WINEDEBUG=-all \
	WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
WIN_CONFIG := cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZS_GTEST_SOURCE=/usr/src/googletest

.PHONY: all demo test test-sanitize test-tsan test-windows windows bench fuzz format clean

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

# zelscan.exe and zelpp.exe, statically linked, and the zip for users
# (packaging/windows-zip.sh: it also refuses a program that needs a DLL
# Windows does not have).
windows:
	$(WIN_CONFIG)
	cmake --build $(WIN_BUILD) -j $(JOBS) --target zelscan zelpp
	sh packaging/windows-zip.sh $(WIN_BUILD)

# The unit tests and the in-process case runs under Wine; the console test
# again in a terminal (script), where standard output is a console; then
# every whole-program case run by the native case runner against the .exe
# files, with the cases that cannot mean the same on Windows skipped.
test-windows: all windows
	cmake --build $(WIN_BUILD) -j $(JOBS)
	$(WIN_ENV) $(WINE) wineboot --init
	cd $(WIN_BUILD) && $(WIN_ENV) ctest --output-on-failure -j $(JOBS)
	$(WIN_ENV) ZS_NEED_CONSOLE=1 script -qec "$(WINE) $(WIN_BUILD)/platform_tests.exe \
		--gtest_filter=WindowsHost.Console*" /dev/null </dev/null >$(WIN_BUILD)/console-test.log \
		|| { cat $(WIN_BUILD)/console-test.log; exit 1; }
	$(WIN_ENV) WINE=$(WINE) sh tests/wine_cases.sh $(BUILD) $(WIN_BUILD) 4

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

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
