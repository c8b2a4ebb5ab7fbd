#!/bin/sh
# Runs zelscan on the stock keeper and shows what it wrote.
#
#   sh ./run-demo.sh PATH_TO_ZELSCAN      (make demo runs it in build/demo)
#
# The program has two findings left in on purpose: the local DONE% of MAIN:
# is never used (warning 101) and OLDTOTAL: is never called (warning 102).
# The listing pages are printer pages in code page 437; iconv shows their
# box characters on a UTF-8 terminal.

ZELSCAN=${1:-../zelscan}
case $ZELSCAN in
    /*) ;;
    *) ZELSCAN=$(pwd)/$ZELSCAN ;;
esac

show() {
    echo
    echo "==== $1 ===="
    if [ "$2" = cp437 ] && command -v iconv >/dev/null 2>&1; then
        iconv -f CP437 -t UTF-8 "$1"
    else
        cat "$1"
    fi
}

# Report files of an earlier run would otherwise be shown again.
rm -f DEMO.P[0-9][0-9] DEMO.POP DEMOOUT.BLD

set -- DEMO -rMAIN -o+ -p+ -bDEMOOUT -lTOOLS -sLIB
echo "\$ zelscan $*"
"$ZELSCAN" "$@"
status=$?
echo
echo "zelscan exit status: $status"

for page in DEMO.P[0-9][0-9]; do
    [ -f "$page" ] && show "$page" cp437
done
[ -f DEMO.POP ] && show DEMO.POP text
[ -f DEMOOUT.BLD ] && show DEMOOUT.BLD text
exit 0
