#!/bin/sh
# Renders each man page with groff (-ww: every warning) and, where mandoc is
# installed, lints it with mandoc (warnings and worse): any message fails.
#
#   sh man_lint.sh PAGE...
status=0
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 1; }
for page in "$@"; do
    out=$(groff -man -ww -z "$page" 2>&1)
    if [ -n "$out" ]; then
        printf 'groff on %s:\n%s\n' "$page" "$out"
        status=1
    fi
    if command -v mandoc >/dev/null 2>&1; then
        out=$(mandoc -T lint -W warning "$page" 2>&1)
        if [ -n "$out" ]; then
            printf 'mandoc on %s:\n%s\n' "$page" "$out"
            status=1
        fi
    fi
done
[ $status -eq 0 ] && echo "man pages: $# rendered without a warning"
exit $status
