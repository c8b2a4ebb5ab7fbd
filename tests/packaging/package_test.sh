#!/usr/bin/env bash
# Checks the packages that `make package` built: lintian finds neither an
# error nor a warning in the Debian package; its control data carry the
# version, the maintainer and the libraries that dpkg-shlibdeps found; it
# unpacks (dpkg-deb -x) into a scratch root whose zelscan runs the demo as
# the built one does and whose programs' --version names the version and
# the licence; and the .tar.gz holds the same files (the Debian
# copyright and changelog aside) under its top directory.
#
#   bash package_test.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -u
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(ls "$build"/zelscan_"$version"_*.deb 2>/dev/null | head -1)
tgz=$(ls "$build"/zelscan-"$version"-*.tar.gz 2>/dev/null | head -1)
[[ -f $deb && -f $tgz ]] || { echo "FAIL no packages of version $version in $build"; exit 1; }

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
        fail "lintian: $(grep -E '^[EW]:' "$scratch/lintian.log")"
else
    fail "lintian is not installed (Debian: apt-get install lintian)"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zelscan ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Depends) == *libc6* && $(field Depends) == *libstdc++6* ]] ||
    fail "Depends not computed from the programs: $(field Depends)"
[[ -n $(field Description) ]] || fail "no Description"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for doc in copyright changelog.gz LICENSE README.md; do
    [[ -f $root/usr/share/doc/zelscan/$doc ]] || fail "no /usr/share/doc/zelscan/$doc"
done
grep -q '^License: Expat' "$root/usr/share/doc/zelscan/copyright" || fail "the copyright file names no licence"

# The unpacked zelscan on the demo, beside the one of the build. The
# listings carry the time of the run, which may differ by a minute.
for which in built unpacked; do
    mkdir -p "$scratch/demo-$which"
    cp -R "$source_dir/examples/demo/." "$scratch/demo-$which/"
done
run_demo() {
    (cd "$scratch/demo-$1" && "$2" DEMO -rMAIN -o+ -p+ -bDEMOOUT -lTOOLS -sLIB >../"$1".out; echo "status $?" >>../"$1".out)
}
run_demo built "$build/zelscan"
run_demo unpacked "$root/usr/bin/zelscan"
grep -qx 'status 0' "$scratch/unpacked.out" || fail "the unpacked zelscan ended with $(tail -1 "$scratch/unpacked.out")"
cmp -s "$scratch/built.out" "$scratch/unpacked.out" || fail "the unpacked zelscan prints otherwise on the demo"
for report in DEMO.P00 DEMO.POP DEMOOUT.BLD; do
    if ! diff <(grep -av 'Produced by ZELSCAN at' "$scratch/demo-built/$report") \
        <(grep -av 'Produced by ZELSCAN at' "$scratch/demo-unpacked/$report") >/dev/null; then
        fail "the unpacked zelscan writes another $report"
    fi
done
"$root/usr/bin/zelpp" "$scratch/demo-unpacked/MAIN.ZEL" >/dev/null || fail "the unpacked zelpp"
# The unpacked programs name the version of the package and its licence,
# the MIT licence that the package carries.
for program in zelscan zelpp; do
    out=$("$root/usr/bin/$program" --version) || fail "the unpacked $program --version ended with $?"
    [[ $(sed -n 1p <<<"$out") == "$program $version" ]] ||
        fail "the unpacked $program --version does not begin '$program $version': $out"
    [[ $(sed -n 2p <<<"$out") == 'MIT licence: see the file LICENSE that comes with ZELSCAN' ]] ||
        fail "the unpacked $program --version names no licence: $out"
done
head -1 "$root/usr/share/doc/zelscan/LICENSE" | grep -qx 'MIT License' || fail "the LICENSE packed is not the MIT licence"

# The archive: the installed tree under one top directory.
mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz" || fail "tar -xzf"
top=$(ls "$scratch/tgz")
from_deb=$(cd "$root/usr" && find . -type f | grep -v -e '/doc/zelscan/copyright$' -e '/doc/zelscan/changelog.gz$' | LC_ALL=C sort)
from_tgz=$(cd "$scratch/tgz/$top" && find . -type f | LC_ALL=C sort)
[[ $from_deb == "$from_tgz" ]] || fail "the archive holds other files:"$'\n'"$(diff <(echo "$from_deb") <(echo "$from_tgz"))"

if ((failed)); then
    echo "$failed of the package checks failed"
    exit 1
fi
echo "packages: all checks passed ($(basename "$deb"), $(basename "$tgz"))"
