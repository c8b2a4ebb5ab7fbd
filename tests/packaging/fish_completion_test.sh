#!/usr/bin/env bash
# Asks fish for the completions of zelscan and zelpp lines (complete -C, as
# a TAB does) with the completion files loaded, and compares the words it
# offers with those expected, in a scratch folder of input files, other
# files and directories. Exits 77 (skipped) where fish is not installed.
#
#   bash fish_completion_test.sh COMPLETIONS_DIR
set -u
command -v fish >/dev/null 2>&1 || { echo "fish is not installed"; exit 77; }
completions=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p LIB sub/deeper
touch DEMO.OLL proj.bld Main.Zel x.ppo notes.txt own.lex LIB/TOOLS.LEX Readme
# A stand-in zelscan whose --list-codes lists two codes among other lines.
printf '#!/bin/sh\nprintf "Codes:\\n101  Local\\n-10002  Unknown flag\\n"\n' >fake-zelscan
chmod +x fake-zelscan

# Long options come from one table: one is put in place for the last cases.
setup="source $completions/zelscan.fish; source $completions/zelpp.fish"
long_table='function __zelscan_long_options
    printf "%s\n" --format\twords\t"text sarif" --explain\tcodes --quiet\tnone
end
complete -c fake-zelscan -f -a "(__zelscan_complete)"'

failed=0
while IFS='|' read -r table line expected; do
    script=$setup
    [[ $table == long ]] && script+=$'\n'$long_table
    got=$(fish --no-config -c "$script"$'\n'"complete -C '$line'" | cut -f1 | LC_ALL=C sort | paste -sd ' ' -)
    if [[ $got != "$expected" ]]; then
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "'$line'" "$expected" "$got"
        failed=$((failed + 1))
    fi
done <<'CASES'
-|zelscan |DEMO.OLL LIB/ Main.Zel proj.bld sub/ x.ppo
-|zelscan D|DEMO.OLL
-|zelscan sub/|sub/deeper/
-|zelscan -w|-w+ -w-
-|zelscan -i|-I -ibld -idk -ioll
-|zelscan -d|-dLIB/ -dsub/
-|zelscan -sLIB -l|-lTOOLS.LEX -lown.lex
-|zelscan -c|
-|zelpp -|-? -D -I -U -n
-|zelpp -I|-ILIB/ -Isub/
long|zelscan --|--explain= --format= --quiet
long|zelscan --format=s|--format=sarif
long|./fake-zelscan --explain=|--explain=-10002 --explain=101
CASES

if ((failed)); then
    echo "$failed of the fish completion checks failed"
    exit 1
fi
echo "fish completion: all checks passed"
