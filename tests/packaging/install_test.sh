#!/usr/bin/env bash
# make install into a scratch root (DESTDIR) under a prefix of its own
# (PREFIX), then checks the installed tree: exactly the files expected, the
# programs running the demo as the built ones do, the man pages carrying the
# version, each shell finding its completion where it was put; then make
# uninstall, which must leave no file behind. The build's own install
# manifest (of a real install) is put back afterwards.
#
#   bash install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d)
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$scratch/saved-manifest"
restore() {
    if [[ -f $scratch/saved-manifest ]]; then cp "$scratch/saved-manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$scratch"
}
trap restore EXIT
unset MAKEFLAGS MAKELEVEL
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}

root=$scratch/root
prefix=/opt/zelscan-test
top=$root$prefix
make -C "$source_dir" install BUILD="$build" PREFIX="$prefix" DESTDIR="$root" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; echo "FAIL make install"; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
expected=(
    bin/zelpp bin/zelscan
    share/bash-completion/completions/zelpp share/bash-completion/completions/zelscan
    share/doc/zelscan/LICENSE share/doc/zelscan/README.md
    share/fish/vendor_completions.d/zelpp.fish share/fish/vendor_completions.d/zelscan.fish
    share/zsh/site-functions/_zelscan
)
have_man=no
if [[ -f $build/docs/zelscan.1 ]]; then
    have_man=yes
    expected+=(share/man/man1/zelpp.1.gz share/man/man1/zelscan.1.gz share/man/man7/zelscan-messages.7.gz)
fi
if [[ -d $source_dir/editors ]]; then
    while IFS= read -r f; do
        expected+=("share/zelscan/$f")
    done < <(cd "$source_dir" && find editors -type f)
fi
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
got=$(cd "$top" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $got == "$want" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$want") <(echo "$got"))"
[[ -z $(find "$root" -mindepth 1 -maxdepth 1 ! -name "${prefix#/}" ! -name opt) ]] || fail "files outside the prefix"

# The installed files are the project's.
for pair in completions/zelscan.bash:share/bash-completion/completions/zelscan \
    completions/zelpp.bash:share/bash-completion/completions/zelpp \
    completions/_zelscan:share/zsh/site-functions/_zelscan \
    completions/zelscan.fish:share/fish/vendor_completions.d/zelscan.fish \
    README.md:share/doc/zelscan/README.md LICENSE:share/doc/zelscan/LICENSE; do
    cmp -s "$source_dir/${pair%%:*}" "$top/${pair#*:}" || fail "${pair#*:} is not ${pair%%:*}"
done
[[ -x $top/bin/zelscan && -x $top/bin/zelpp ]] || fail "the programs are not executable"

# The installed programs do what the built ones do.
for which in built installed; do
    mkdir -p "$scratch/demo-$which"
    cp -R "$source_dir/examples/demo/." "$scratch/demo-$which/"
done
(cd "$scratch/demo-built" && "$build/zelscan" DEMO -rMAIN -o+ -p+ -lTOOLS -sLIB >../built.out; echo $? >>../built.out)
(cd "$scratch/demo-installed" && "$top/bin/zelscan" DEMO -rMAIN -o+ -p+ -lTOOLS -sLIB >../installed.out; echo $? >>../installed.out)
cmp -s "$scratch/built.out" "$scratch/installed.out" || fail "the installed zelscan runs the demo otherwise"
cmp -s "$scratch/demo-built/DEMO.P00" "$scratch/demo-installed/DEMO.P00" || fail "the installed zelscan draws another DEMO.P00"
(cd "$scratch/demo-installed" && "$top/bin/zelpp" MAIN.ZEL >/dev/null) || fail "the installed zelpp does not read MAIN.ZEL"

if [[ $have_man == yes ]]; then
    for page in man1/zelscan.1 man1/zelpp.1 man7/zelscan-messages.7; do
        gzip -dc "$top/share/man/$page.gz" | grep -q "ZELSCAN $version" ||
            fail "$page does not carry the version $version"
    done
    if command -v man >/dev/null 2>&1; then
        for page in man1/zelscan.1 man7/zelscan-messages.7; do
            name=${page#*/}
            MANPATH=$top/share/man man -w "${name%.*}" 2>/dev/null | grep -q "^$top/share/man/$page.gz$" ||
                fail "man does not find ${name%.*}(${name##*.}) under the prefix"
        done
    fi
fi

# Each shell finds the completion where it was installed.
loader=/usr/share/bash-completion/bash_completion
if [[ -f $loader ]]; then
    spec=$(XDG_DATA_DIRS=$top/share bash -c ". $loader; __load_completion zelscan && complete -p zelscan" 2>&1)
    [[ $spec == 'complete -F _zelscan zelscan' ]] || fail "bash-completion does not load the installed completion: $spec"
fi
if command -v zsh >/dev/null 2>&1; then
    spec=$(HOME=$scratch zsh -f -c "fpath=($top/share/zsh/site-functions \$fpath); autoload -Uz compinit; compinit -u -d $scratch/zcompdump; print -r -- \$_comps[zelscan] \$_comps[zelpp]")
    [[ $spec == '_zelscan _zelscan' ]] || fail "zsh does not take the installed completion: $spec"
fi
if command -v fish >/dev/null 2>&1; then
    # fish completes a command it finds on the PATH.
    got=$(HOME=$scratch XDG_DATA_DIRS=$top/share PATH=$top/bin:$PATH fish -c 'complete -C"zelscan -tdkw"' | cut -f1 | paste -sd' ' -)
    [[ $got == '-tdkw -tdkwa' ]] || fail "fish does not load the installed completion: $got"
fi

# make uninstall removes every file, and the directories of zelscan's own.
make -C "$source_dir" uninstall BUILD="$build" DESTDIR="$root" >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "make uninstall"; }
left=$(find "$root" -type f -o -type l)
[[ -z $left ]] || fail "make uninstall left files: $left"
[[ ! -e $top/share/doc/zelscan && ! -e $top/share/zelscan ]] || fail "make uninstall left zelscan's directories"

if ((failed)); then
    echo "$failed of the install checks failed"
    exit 1
fi
echo "install: all checks passed"
