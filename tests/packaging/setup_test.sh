#!/usr/bin/env bash
# What a fresh machine sees when it sets zelscan up, with an installed
# GoogleTest hidden from CMake and the address GoogleTest would be fetched
# from pointing at nothing (so that no step can reach a network):
#   1. make demo configures, builds and runs without GoogleTest;
#   2. make test, which can then neither find nor fetch GoogleTest, stops
#      with one line saying what to install, and make demo still works
#      after it;
#   3. with an archive of GoogleTest's sources to fetch (made from the
#      sources Debian installs in /usr/src/googletest, where they are),
#      make test's configure fetches and builds it, the unit tests run on
#      it, and an install holds nothing of it;
#   4. with nlohmann-json hidden as well: where its archive can be neither
#      found nor fetched, make demo stops with one line saying what to
#      install; with an archive in the layout of its release (made from the
#      headers Debian installs in /usr/include/nlohmann), make demo fetches
#      it and builds against its header alone, never adding the archive's
#      own CMake project, and refuses an archive whose SHA-256 is not the
#      one given.
#
#   bash setup_test.sh SOURCE_DIR SCRATCH_DIR
set -u
source_dir=$(cd "$1" && pwd)
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
unset MAKEFLAGS MAKELEVEL
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_googletest=ON "-DZS_GTEST_URL=file://$scratch/nowhere/googletest.tar.gz")
line='No GoogleTest: install libgtest-dev (Debian), then run make test again'

# 1. The demo needs no GoogleTest.
build=$scratch/fresh
cmake -S "$source_dir" -B "$build" "${hidden[@]}" >"$scratch/configure.log" 2>&1 ||
    fail "configure without GoogleTest: $(tail -5 "$scratch/configure.log")"
grep -q 'GoogleTest is not installed: no unit tests' "$scratch/configure.log" ||
    fail "configure does not say that the unit tests are left out"
make -C "$source_dir" demo BUILD="$build" >"$scratch/demo.log" 2>&1 ||
    fail "make demo without GoogleTest: $(tail -5 "$scratch/demo.log")"
grep -q '^zelscan exit status: 0$' "$scratch/demo.log" || fail "the demo did not run to status 0"
ls "$build"/*_tests >/dev/null 2>&1 && fail "unit tests were built without GoogleTest"

# 2. make test stops with the one line, and leaves the build as it was.
if make -C "$source_dir" test BUILD="$build" >"$scratch/test.log" 2>&1; then
    fail "make test succeeded without GoogleTest"
fi
[[ $(grep -cxF "  $line" "$scratch/test.log") -eq 1 ]] ||
    fail "make test did not stop with the line '$line': $(tail -8 "$scratch/test.log")"
grep -q '^ZS_TESTS:STRING=AUTO$' "$build/CMakeCache.txt" || fail "the failed make test left ZS_TESTS changed"
make -C "$source_dir" demo BUILD="$build" >"$scratch/demo2.log" 2>&1 ||
    fail "make demo after the failed make test: $(tail -5 "$scratch/demo2.log")"

# 3. Fetched and built when it can be had.
if [[ -f /usr/src/googletest/CMakeLists.txt ]]; then
    tar -czf "$scratch/googletest.tar.gz" -C /usr/src googletest
    sum=$(sha256sum "$scratch/googletest.tar.gz" | cut -d' ' -f1)
    build=$scratch/fetched
    if cmake -S "$source_dir" -B "$build" -DZS_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_googletest=ON \
        "-DZS_GTEST_URL=file://$scratch/googletest.tar.gz" "-DZS_GTEST_SHA256=$sum" \
        >"$scratch/fetch.log" 2>&1; then
        grep -q 'GoogleTest is not installed: fetching' "$scratch/fetch.log" || fail "configure did not fetch GoogleTest"
        if cmake --build "$build" -j "$(nproc)" --target base_tests >"$scratch/fetch-build.log" 2>&1; then
            "$build/base_tests" --gtest_brief=1 >"$scratch/fetch-run.log" 2>&1 ||
                fail "the unit tests on the fetched GoogleTest: $(tail -5 "$scratch/fetch-run.log")"
        else
            fail "building on the fetched GoogleTest: $(tail -5 "$scratch/fetch-build.log")"
        fi
        targets=(zelscan zelpp)
        [[ -f $build/docs/version ]] && targets+=(man)
        cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null 2>&1
        cmake --install "$build" --prefix "$scratch/root" >"$scratch/install.log" 2>&1 ||
            fail "install of the fetched build: $(tail -5 "$scratch/install.log")"
        [[ -z $(find "$scratch/root" -ipath '*gtest*' -o -ipath '*gmock*') ]] ||
            fail "an install holds GoogleTest: $(find "$scratch/root" -ipath '*gtest*' | head -3)"
        # A wrong archive is refused in the one line too.
        if cmake -S "$source_dir" -B "$scratch/wrong" -DZS_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_googletest=ON \
            "-DZS_GTEST_URL=file://$scratch/googletest.tar.gz" >"$scratch/wrong.log" 2>&1; then
            fail "configure took an archive whose SHA-256 is not the one given"
        fi
        grep -qxF "  $line" "$scratch/wrong.log" || fail "a wrong archive did not end in the one line"
        grep -q 'its SHA-256 is' "$scratch/wrong.log" || fail "a wrong archive was not named as such"
    else
        fail "configure with GoogleTest to fetch: $(tail -8 "$scratch/fetch.log")"
    fi
else
    echo "No GoogleTest sources in /usr/src/googletest: the fetch itself is not tried"
fi

# 4. nlohmann-json from its release archive, or the one line.
json_hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON)
json_line='No nlohmann-json: install nlohmann-json3-dev (Debian), then run make again'
build=$scratch/no-json
cmake -S "$source_dir" -B "$build" "${hidden[@]}" "${json_hidden[@]}" \
    "-DZS_JSON_URL=file://$scratch/nowhere/json.tar.xz" >"$scratch/no-json-configure.log" 2>&1 &&
    fail "configure succeeded with nlohmann-json neither found nor fetched"
if make -C "$source_dir" demo BUILD="$build" >"$scratch/no-json-demo.log" 2>&1; then
    fail "make demo succeeded without nlohmann-json"
fi
[[ $(grep -cxF "  $json_line" "$scratch/no-json-demo.log") -eq 1 ]] ||
    fail "make demo did not stop with the line '$json_line': $(tail -8 "$scratch/no-json-demo.log")"
if [[ -f /usr/include/nlohmann/json.hpp ]]; then
    # The release's layout: the single header under single_include/, beside
    # a CMake project that must not be added.
    archive=$scratch/json-archive/json
    mkdir -p "$archive/single_include" "$archive/include"
    cp -R /usr/include/nlohmann "$archive/single_include/"
    cp -R /usr/include/nlohmann "$archive/include/"
    echo 'message(FATAL_ERROR "The archive'"'"'s own project was added")' >"$archive/CMakeLists.txt"
    tar -cJf "$scratch/json.tar.xz" -C "$scratch/json-archive" json
    sum=$(sha256sum "$scratch/json.tar.xz" | cut -d' ' -f1)
    build=$scratch/json-fetched
    cmake -S "$source_dir" -B "$build" "${hidden[@]}" "${json_hidden[@]}" \
        "-DZS_JSON_URL=file://$scratch/json.tar.xz" "-DZS_JSON_SHA256=$sum" >"$scratch/json-configure.log" 2>&1 ||
        fail "configure with nlohmann-json to fetch: $(tail -8 "$scratch/json-configure.log")"
    grep -q 'nlohmann-json is not installed: fetching' "$scratch/json-configure.log" ||
        fail "configure did not fetch nlohmann-json"
    if make -C "$source_dir" demo BUILD="$build" >"$scratch/json-demo.log" 2>&1; then
        grep -q '^zelscan exit status: 0$' "$scratch/json-demo.log" ||
            fail "the demo on the fetched nlohmann-json did not run to status 0"
        # The compiler's dependency files name the header each object read.
        headers=$(grep -rhoE '[^ ]*nlohmann/json\.hpp' "$build/CMakeFiles" --include='*.d' | sort -u)
        [[ $headers == "$build/_deps/nlohmann_json-src/single_include/nlohmann/json.hpp" ]] ||
            fail "the programs were not built against the fetched header alone: ${headers:-none}"
    else
        fail "make demo on the fetched nlohmann-json: $(tail -5 "$scratch/json-demo.log")"
    fi
    if cmake -S "$source_dir" -B "$scratch/json-wrong" "${hidden[@]}" "${json_hidden[@]}" \
        "-DZS_JSON_URL=file://$scratch/json.tar.xz" >"$scratch/json-wrong.log" 2>&1; then
        fail "configure took a nlohmann-json archive whose SHA-256 is not the one given"
    fi
    grep -qxF "  $json_line" "$scratch/json-wrong.log" || fail "a wrong nlohmann-json archive did not end in the one line"
    grep -q 'its SHA-256 is' "$scratch/json-wrong.log" || fail "a wrong nlohmann-json archive was not named as such"
else
    echo "No nlohmann-json headers in /usr/include/nlohmann: its fetch is not tried"
fi

if ((failed)); then
    echo "$failed of the set-up checks failed (logs in $scratch)"
    exit 1
fi
rm -rf "$scratch"
echo "set-up: all checks passed"
