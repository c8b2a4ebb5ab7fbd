#!/usr/bin/env bash
# Drives the bash completions of zelscan and zelpp as bash does on a TAB:
# the line cut into COMP_WORDS, the function that `complete -p` names for
# the command called, and its COMPREPLY compared with the replies expected,
# in a scratch folder of input files, other files and directories. The
# message codes come from the zelscan given, found on the PATH as zelscan.
#
#   bash bash_completion_test.sh COMPLETIONS_DIR ZELSCAN
set -u
source "$(dirname "${BASH_SOURCE[0]}")/completion_scratch.sh"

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
zelpp -|--version -? -D -I -U -n
zelpp -I|-ILIB/ -Isub/
zelpp M|Main.Zel
CASES

# Long options with their values; the codes are those that the zelscan on
# the PATH lists, every one for --explain, only warnings for --ignore.
while IFS='|' read -r line expected; do
    check "'$line'" "$expected" "$(replies "$line")"
done <<'CASES'
zelscan --|--explain= --format= --graph= --help --ignore= --list-codes --list-codes=json --list-codes=text --log= --lsp --output-file= --version --xref=
zelscan --f|--format=
zelscan --v|--version
zelscan --format=|gcc github json sarif text
zelscan --format=g|gcc github
zelscan --list-codes=|json text
zelscan --output-file=D|DEMO.OLL
zelscan --graph=s|sub/
zelscan DEMO --xref=sub/|sub/deeper/
zelscan --explain=ZSF1|ZSF10 ZSF12 ZSF13 ZSF14 ZSF15 ZSF16
zelscan --explain=ZS20|ZS200 ZS201 ZS202 ZS203
zelscan --ignore=ZSP12|ZSP121 ZSP123 ZSP124 ZSP125 ZSP126 ZSP127 ZSP128
zelscan --ignore=ZS20|
zelscan --ignore=ZS101,ZS10|ZS101,ZS100 ZS101,ZS102 ZS101,ZS103 ZS101,ZS104 ZS101,ZS105 ZS101,ZS106 ZS101,ZS107 ZS101,ZS108 ZS101,ZS109
CASES

if ((failed)); then
    echo "$failed of the completion checks failed"
    exit 1
fi
echo "bash completion: all checks passed"
