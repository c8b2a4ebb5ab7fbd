#!/usr/bin/env zsh
# Drives the zsh completion of zelscan and zelpp in an interactive zsh on a
# pseudo-terminal: each line is typed with a TAB, and a compadd wrapper in
# that shell prints every match added (with the prefixes that compset and
# the -P and -p options put before it) between marker bytes, which are read
# back and compared with the matches expected. In a scratch folder of input
# files, other files and directories; the message codes come from the
# zelscan given, found on the PATH as zelscan.
#
#   zsh zsh_completion_test.zsh COMPLETIONS_DIR ZELSCAN
emulate -L zsh
zmodload zsh/zpty || exit 77
completions=${1:A}
top=$(mktemp -d)
trap 'zpty -d shell 2>/dev/null; rm -rf $top' EXIT
mkdir $top/bin $top/work
ln -s ${2:A} $top/bin/zelscan
path=($top/bin $path)
scratch=$top/work
cd $scratch || exit 1
mkdir -p LIB sub/deeper
touch DEMO.OLL proj.bld Main.Zel x.ppo notes.txt own.lex LIB/TOOLS.LEX Readme

zpty shell zsh -f -i
zpty -w shell "PS1='> '; fpath=($completions \$fpath); autoload -Uz compinit; compinit -u -d $scratch/.zcompdump"
# Calls that only ask (-O, -A) are passed on untouched.
zpty -w shell 'compadd() {
  if (( ${@[(I)-[OA]]} )); then builtin compadd "$@"; return; fi
  local -a hits seen P p; local h
  zparseopts -E -a seen P:=P p:=p
  builtin compadd -O hits "$@"
  for h in $hits; do print -rn -- $'"'"'\x01'"'"'$IPREFIX${P[2]}${p[2]}$h$'"'"'\x02'"'"'; done
  builtin compadd "$@"
}'

# The matches for LINE, sorted, blank-separated.
matches() {
  local out
  zpty -w -n shell "$1"$'\t'
  zpty -w shell $'\C-e\C-u'"print -n '\x03'"
  zpty -r -m shell out '*'$'\x03'
  local -a found=(${(ps:\x01:)out})
  found=(${(u)${(M)found:#*$'\x02'*}%%$'\x02'*})
  found=(${(o)found})
  print -r -- ${(j: :)found}
}

matches 'zelscan -' >/dev/null  # the first TAB loads the completion system
failed=0
while IFS='|' read -r line expected; do
  got=$(LC_ALL=C matches $line)
  if [[ $got != $expected ]]; then
    print -r -- "FAIL '$line'"$'\n'"  expected: $expected"$'\n'"  got:      $got"
    (( failed++ ))
  fi
done <<'CASES'
zelscan |DEMO.OLL LIB Main.Zel proj.bld sub x.ppo
zelscan D|DEMO.OLL
zelscan -t|-t? -tdk -tdkg -tdkw -tdkwa -tnj -tqv
zelscan -w|-w+ -w-
zelscan -i|-ibld -idk -ioll
zelscan -d|-dLIB -dsub
zelscan -sLIB -l|-lTOOLS.LEX -lown.lex
zelscan -lo|-lown.lex
zelscan -c|
zelpp -|--version -? -D -I -U -n
zelpp -I|-ILIB -Isub
zelscan --|--explain= --format= --graph= --help --ignore= --list-codes --list-codes=json --list-codes=text --log= --lsp --output-file= --version --xref=
zelscan --format=g|--format=gcc --format=github
zelscan --list-codes=|--list-codes=json --list-codes=text
zelscan --xref=su|--xref=sub
zelscan --explain=ZSF1|--explain=ZSF10 --explain=ZSF12 --explain=ZSF13 --explain=ZSF14 --explain=ZSF15 --explain=ZSF16
zelscan --ignore=ZSP12|--ignore=ZSP121 --ignore=ZSP123 --ignore=ZSP124 --ignore=ZSP125 --ignore=ZSP126 --ignore=ZSP127 --ignore=ZSP128
zelscan --ignore=ZS101,ZS10|--ignore=ZS101,ZS100 --ignore=ZS101,ZS102 --ignore=ZS101,ZS103 --ignore=ZS101,ZS104 --ignore=ZS101,ZS105 --ignore=ZS101,ZS106 --ignore=ZS101,ZS107 --ignore=ZS101,ZS108 --ignore=ZS101,ZS109
CASES

if (( failed )); then
  print "$failed of the zsh completion checks failed"
  exit 1
fi
print "zsh completion: all checks passed"
