# Front door over one CMake build in build/ (and build-sanitize/ for the
# sanitizer run, build-package/ for the packages). Every target configures
# on demand. The default build needs no GoogleTest: it builds the unit tests
# only when GoogleTest is installed; `make test` asks for them (ZS_TESTS=ON),
# and CMake fetches GoogleTest when it is not installed.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
SAN_BUILD := build-sanitize
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz
WIN_BUILD := build-windows
PACKAGE_BUILD := build-package
DEMO_DIR := $(BUILD)/demo
# make install PREFIX=... DESTDIR=...
PREFIX ?= /usr/local
DESTDIR ?=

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

.PHONY: all demo test test-sanitize test-tsan test-windows windows test-setup test-install \
	test-package install uninstall package bench fuzz fuzz-replay format readme-messages clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Runs zelscan on the bundled example in a scratch copy under build/, so
# the report files it writes never land in the source tree.
demo: all
	rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR) && cp -R examples/demo/. $(DEMO_DIR)/
	cd $(DEMO_DIR) && sh ./run-demo.sh ../zelscan

test:
	cmake -S . -B $(BUILD) -DZS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZS_SANITIZE=ON -DZS_TESTS=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# Every case in one process, one after another and on several threads at
# once, each on its own session, and the language server in process (its
# reader, its checks and its own thread): ThreadSanitizer must find nothing.
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZS_TSAN=ON -DZS_TESTS=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target session_runs lsp_tests driver_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/session_runs
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/lsp_tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/driver_tests --gtest_filter='LanguageServer*'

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
# files, with the cases that cannot mean the same on Windows skipped; and the
# scripted editor's conversation with zelscan.exe --lsp over real pipes.
test-windows: all windows
	cmake --build $(WIN_BUILD) -j $(JOBS)
	$(WIN_ENV) $(WINE) wineboot --init
	cd $(WIN_BUILD) && $(WIN_ENV) ctest --output-on-failure -j $(JOBS)
	$(WIN_ENV) ZS_NEED_CONSOLE=1 script -qec "$(WINE) $(WIN_BUILD)/platform_tests.exe \
		--gtest_filter=WindowsHost.Console*" /dev/null </dev/null >$(WIN_BUILD)/console-test.log \
		|| { cat $(WIN_BUILD)/console-test.log; exit 1; }
	$(WIN_ENV) WINE=$(WINE) sh tests/wine_cases.sh $(BUILD) $(WIN_BUILD) 4
	printf '#!/bin/sh\nexec %s %s "$$@"\n' "$(WINE)" "$(CURDIR)/$(WIN_BUILD)/zelscan.exe" \
		>$(WIN_BUILD)/zelscan-under-wine && chmod +x $(WIN_BUILD)/zelscan-under-wine
	$(WIN_ENV) $(BUILD)/lsp_protocol --zelscan $(CURDIR)/$(WIN_BUILD)/zelscan-under-wine
# The programs, man pages, completions, editor recipes and documents under
# PREFIX (below DESTDIR, where given); uninstall removes what the last
# install wrote, as build/install_manifest.txt lists it (below the DESTDIR
# given to uninstall).
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

# A Debian package and a .tar.gz in build-package/, from a build of their
# own: Release, for /usr, without tests.
package:
	@command -v scdoc >/dev/null 2>&1 || { echo "make package needs scdoc for the man pages (Debian: apt-get install scdoc)"; exit 1; }
	@command -v dpkg-shlibdeps >/dev/null 2>&1 || { echo "make package needs dpkg-shlibdeps (Debian: apt-get install dpkg-dev)"; exit 1; }
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DZS_TESTS=OFF
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack

# How a fresh machine configures: the demo without GoogleTest, the one line
# when make test can neither find nor fetch it, and the fetch itself.
test-setup:
	bash tests/packaging/setup_test.sh $(CURDIR) $(BUILD)/setup-test

# make install and make uninstall into a scratch root, checked file by file.
test-install: all
	bash tests/packaging/install_test.sh $(CURDIR) $(BUILD)

# The packages built, the Debian package linted and unpacked, and the
# unpacked zelscan run on the demo.
test-package: package
	bash tests/packaging/package_test.sh $(CURDIR) $(PACKAGE_BUILD)

bench:
	cmake -S . -B $(BUILD) -DZS_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)
	$(BUILD)/bench/lsp_bench --gen $(BUILD)/bench/gen_program --work $(BUILD)/bench-work/lsp

fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZS_FUZZ=ON -DZS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target once over the seeds and over its regressions in
# fuzz/regressions/TARGET/, under AddressSanitizer and
# UndefinedBehaviorSanitizer: any fault or failed check fails.
fuzz-replay: fuzz
	sh fuzz/replay.sh $(FUZZ_BUILD)/fuzz

# The project's own sources only: the case fixtures under tests/cases are
# inputs whose bytes the cases depend on.
format:
	find src tests bench fuzz -path tests/cases -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

# The README's message table, made again from docs/messages.
readme-messages:
	cmake -S . -B $(BUILD) -DZS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS) --target reports_tests
	ZS_UPDATE_README=1 $(BUILD)/reports_tests --gtest_filter='MessageCatalog.ReadmeTableIsMadeFromTheExplanations'

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(PACKAGE_BUILD)
