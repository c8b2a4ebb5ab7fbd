#!/usr/bin/env bash
# Drives the bash completions of zelscan and zelpp as bash does on a TAB:
# the line cut into COMP_WORDS, the function that `complete -p` names for
# the command called, and its COMPREPLY compared with the replies expected,
# in a scratch folder of input files, other files and directories.
#
#   bash bash_completion_test.sh COMPLETIONS_DIR
set -u
completions=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir -p LIB sub/deeper
touch DEMO.OLL proj.bld Main.Zel x.ppo notes.txt own.lex LIB/TOOLS.LEX Readme

source "$completions/zelscan.bash"
source "$completions/zelpp.bash"

failed=0
check() {
    local what=$1 expected=$2 got=$3
    if [[ $got != "$expected" ]]; then
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$what" "$expected" "$got"
        failed=$((failed + 1))
    fi
}

# The replies for the word at the end of LINE, sorted, blank-separated.
# COMP_WORDS is split as bash splits it: at blanks, and around each
# character of COMP_WORDBREAKS (here only '=' and ':'), which is a word.
replies() {
    local line=$1 w
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_WORDS=()
    for w in $line; do
        while [[ $w =~ ^([^=:]*)([=:])(.*)$ ]]; do
            [[ -n ${BASH_REMATCH[1]} ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
            COMP_WORDS+=("${BASH_REMATCH[2]}")
            w=${BASH_REMATCH[3]}
        done
        [[ -n $w ]] && COMP_WORDS+=("$w")
    done
    [[ $line == *' ' || ${COMP_WORDS[-1]} == [=:] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    local spec function
    spec=$(complete -p "${COMP_WORDS[0]##*/}") || return
    function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$spec")
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -
}

check 'complete -p zelscan' 'complete -F _zelscan zelscan' "$(complete -p zelscan)"
check 'complete -p zelpp' 'complete -F _zelpp zelpp' "$(complete -p zelpp)"

# LINE|REPLIES
while IFS='|' read -r line expected; do
    check "'$line'" "$expected" "$(replies "$line")"
done <<'CASES'
zelscan |DEMO.OLL LIB Main.Zel proj.bld sub x.ppo
zelscan D|DEMO.OLL
zelscan DEMO su|sub
zelscan -t|-t? -tdk -tdkg -tdkw -tdkwa -tnj -tqv
zelscan -tdkw|-tdkw -tdkwa
zelscan DEMO -o|-o+ -o-
zelscan -i|-ibld -idk -ioll
zelscan -f|-fppo -fzel
zelscan ?|?
zelscan -d|-dLIB/ -dsub/
zelscan -dsub/|-dsub/deeper/
zelscan -I|-ILIB/ -Isub/
zelscan -l|-lown.lex
zelscan -sLIB -l|-lTOOLS.LEX -lown.lex
zelscan -sLIB -lt|-lTOOLS.LEX
zelscan -bp|-bproj.bld
zelscan -b|-bDEMO.OLL -bLIB/ -bMain.Zel -bReadme -bnotes.txt -bown.lex -bproj.bld -bsub/ -bx.ppo
zelscan -rM|
zelscan -c1|
zelscan --|
zelpp -|-? -D -I -U -n
zelpp -I|-ILIB/ -Isub/
zelpp M|Main.Zel
CASES

# Long options come from one table: with a table in place, names, values
# from a list, and message codes from `zelscan --list-codes` of the program
# being completed (here a stand-in that lists two codes among other lines).
_zelscan_long_options() {
    printf '%s\n' '--format words text sarif' '--explain codes' '--quiet none' '--output-file file'
}
cat >fake-zelscan <<'FAKE'
#!/bin/sh
[ "$1" = --list-codes ] || exit 2
printf 'Codes:\n101  Local %%s never used\n-10002  Unknown flag\n'
FAKE
chmod +x fake-zelscan
complete -F _zelscan fake-zelscan
while IFS='|' read -r line expected; do
    check "'$line'" "$expected" "$(replies "$line")"
done <<'CASES'
zelscan --|--explain= --format= --output-file= --quiet
zelscan --f|--format=
zelscan --format=|sarif text
zelscan --format=s|sarif
zelscan --output-file=D|DEMO.OLL
./fake-zelscan --explain=|-10002 101
./fake-zelscan --explain=1|101
./fake-zelscan --explain=-|-10002
CASES

if ((failed)); then
    echo "$failed of the completion checks failed"
    exit 1
fi
echo "bash completion: all checks passed"
