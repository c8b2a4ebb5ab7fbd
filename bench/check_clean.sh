#!/bin/sh
# The generated programs must check clean: for every style and shape, a
# program of a few thousand procedures gives exit status 0, no message and
# the plain success line, and its calling-structure listing has one line
# per call path the generator counted.
#
#   sh bench/check_clean.sh ZELSCAN GEN_PROGRAM WORK_DIR

set -u
ZELSCAN=$1
GEN=$2
WORK=$3
failed=0
for style in files module; do
    for shape in tree graph chain; do
        dir=$WORK/$style-$shape
        rm -rf "$dir" && mkdir -p "$dir" || exit 2
        "$GEN" -o "$dir" --style "$style" --shape "$shape" --procs 2500 --block 700 \
            --chain-length 900 >"$dir/gen.txt" || exit 2
        args=$(sed -n 's/^command=zelscan //p' "$dir/gen.txt")
        paths=$(sed -n 's/^paths=//p' "$dir/gen.txt")
        # shellcheck disable=SC2086 # the arguments are words
        (cd "$dir" && "$ZELSCAN" $args -o+ >out.txt 2>&1)
        status=$?
        base=$(echo "$args" | cut -d' ' -f1)
        lines=$(wc -l <"$dir/$base.P00" 2>/dev/null | tr -d ' ')
        if [ $status != 0 ] || grep -q '^Error\|^Warning' "$dir/out.txt" ||
            ! grep -qx '   ZELSCAN completed successfully.' "$dir/out.txt" ||
            [ "$lines" != "$paths" ]; then
            echo "FAIL $style $shape: status $status, $lines listing lines for $paths paths"
            grep '^Error\|^Warning\|^ *Unable' "$dir/out.txt" | head -n 5
            failed=1
        else
            echo "ok   $style $shape: $paths call paths"
        fi
    done
done
exit $failed
