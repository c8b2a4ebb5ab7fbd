#!/usr/bin/env bash
# zelscan-messages(7) as a reader sees it (rendered by groff) says what the
# program says: one entry for each code that `zelscan --list-codes` lists,
# in that order, and each entry word for word what `zelscan --explain=CODE`
# prints (the layout aside: blanks and line breaks are not compared).
#
#   bash messages_page_test.sh ZELSCAN PAGE
set -u
zelscan=$1
page=$2
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "FAIL $*"
    failed=$((failed + 1))
}
squeeze() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

# One file per entry: its heading and text, up to the next heading.
groff -man -Tascii -P-cbou -rLL=2000n "$page" 2>"$scratch/groff.log" | awk -v dir="$scratch" '
    /^   ZS[FP]?[0-9]+ \((warning|error|fatal)\)$/ { out = dir "/" $1; print $1 >>(dir "/order"); print >out; next }
    /^[^ ]/ { out = "" }
    out != "" { print >out }'
[[ -s $scratch/groff.log ]] && fail "groff: $(cat "$scratch/groff.log")"

"$zelscan" --list-codes | cut -d' ' -f1 >"$scratch/codes"
[[ -s $scratch/codes ]] || fail "zelscan --list-codes listed nothing"
cmp -s "$scratch/codes" "$scratch/order" ||
    fail "the page's entries are not the codes of --list-codes:"$'\n'"$(diff "$scratch/codes" "$scratch/order" | head)"
while read -r code; do
    [[ -f $scratch/$code ]] || continue
    # "CODE (severity): text" heads --explain; the page puts the text below
    # the heading "CODE (severity)".
    want=$("$zelscan" --explain="$code" | sed '1s/^\([A-Z0-9]* ([a-z]*)\): /\1 /' | squeeze)
    got=$(squeeze <"$scratch/$code")
    [[ $got == "$want" ]] || fail "$code differs from --explain:"$'\n'"  page:    $got"$'\n'"  explain: $want"
done <"$scratch/codes"

if ((failed)); then
    echo "$failed of the message page checks failed"
    exit 1
fi
echo "zelscan-messages(7): $(wc -l <"$scratch/codes") entries, each as --explain gives it"
