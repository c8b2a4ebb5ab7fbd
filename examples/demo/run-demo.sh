#!/bin/sh
# Runs zelscan on the stock keeper and shows what it wrote.
#
#   sh ./run-demo.sh PATH_TO_ZELSCAN      (make demo runs it in build/demo)
#
# The program has two findings left in on purpose: the local DONE% of MAIN:
# is never used (warning 101) and OLDTOTAL: is never called (warning 102).
# The listing pages are printer pages in code page 437; iconv shows their
# box characters on a UTF-8 terminal. The call graph (demo.dot) is drawn as
# demo.svg when Graphviz's dot is installed.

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
rm -f DEMO.P[0-9][0-9] DEMO.POP DEMOOUT.BLD demo.dot demo.svg

set -- DEMO -rMAIN -o+ -p+ -bDEMOOUT -lTOOLS -sLIB --graph=demo.dot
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
if [ -f demo.dot ]; then
    echo
    if command -v dot >/dev/null 2>&1 && dot -Tsvg demo.dot -o demo.svg; then
        echo "==== call graph: $(pwd)/demo.svg (from demo.dot) ===="
    else
        echo "==== call graph: $(pwd)/demo.dot (install Graphviz to draw it as SVG) ===="
    fi
fi
exit 0
