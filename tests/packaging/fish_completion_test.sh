#!/usr/bin/env bash
# Asks fish for the completions of zelscan and zelpp lines (complete -C, as
# a TAB does) with the completion files loaded, and compares the words it
# offers with those expected, in a scratch folder of input files, other
# files and directories; the message codes come from the zelscan given,
# found on the PATH as zelscan. Exits 77 (skipped) where fish is not
# installed.
#
#   bash fish_completion_test.sh COMPLETIONS_DIR ZELSCAN
set -u
command -v fish >/dev/null 2>&1 || { echo "fish is not installed"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/completion_scratch.sh"

setup="source $completions/zelscan.fish; source $completions/zelpp.fish"
failed=0
while IFS='|' read -r line expected; do
    got=$(fish --no-config -c "$setup"$'\n'"complete -C '$line'" | cut -f1 | LC_ALL=C sort | paste -sd ' ' -)
    if [[ $got != "$expected" ]]; then
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "'$line'" "$expected" "$got"
        failed=$((failed + 1))
    fi
done <<'CASES'
zelscan |DEMO.OLL LIB/ Main.Zel proj.bld sub/ x.ppo
zelscan D|DEMO.OLL
zelscan sub/|sub/deeper/
zelscan -w|-w+ -w-
zelscan -i|-I -ibld -idk -ioll
zelscan -d|-dLIB/ -dsub/
zelscan -sLIB -l|-lTOOLS.LEX -lown.lex
zelscan -c|
zelpp -|--version -? -D -I -U -n
zelpp -I|-ILIB/ -Isub/
zelscan --|--explain= --format= --graph= --help --ignore= --list-codes --list-codes=json --list-codes=text --log= --lsp --output-file= --version --xref=
zelscan --format=g|--format=gcc --format=github
zelscan --list-codes=|--list-codes=json --list-codes=text
zelscan --graph=s|--graph=sub/
zelscan --explain=ZSF1|--explain=ZSF10 --explain=ZSF12 --explain=ZSF13 --explain=ZSF14 --explain=ZSF15 --explain=ZSF16
zelscan --ignore=ZSP12|--ignore=ZSP121 --ignore=ZSP123 --ignore=ZSP124 --ignore=ZSP125 --ignore=ZSP126 --ignore=ZSP127 --ignore=ZSP128
zelscan --ignore=ZS101,ZS10|--ignore=ZS101,ZS100 --ignore=ZS101,ZS102 --ignore=ZS101,ZS103 --ignore=ZS101,ZS104 --ignore=ZS101,ZS105 --ignore=ZS101,ZS106 --ignore=ZS101,ZS107 --ignore=ZS101,ZS108 --ignore=ZS101,ZS109
CASES

if ((failed)); then
    echo "$failed of the fish completion checks failed"
    exit 1
fi
echo "fish completion: all checks passed"
