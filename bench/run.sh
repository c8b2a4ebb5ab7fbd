#!/bin/sh
# Times zelscan on the reference workloads beside two C preprocessors.
#
#   sh bench/run.sh BUILD_DIR        (make bench calls it with build)
#
# The workloads are written by bench/gen_workload.py (the shared workload
# generator): module style (one PROG.ZEL, with PROG1.ZEL ... loaded by
# LOADM) and files style (one procedure per file, named by PROG.OLL), in the
# shapes dag (the timed one), tree and deep, at 10,000 and 50,000
# procedures. For each, the same source text is joined into one file
# (joined.c, the files in the order the checker reads them) and run through
# `gcc -E -P` and `tcc -E -P`. Every time is the median of interleaved runs
# (zelscan, gcc, tcc, zelscan, ...), so a slow spell of the machine falls on
# all three alike. Then it prints each figure against its target:
#
#   module style, dag: zelscan at most 1.3x tcc (aim 1x)
#   files style, dag:  zelscan at most 1x gcc (aim tcc)
#   growth from 10,000 to 50,000 procedures at most 5.5x
#   the walk at most 0.5 us per call path (dag less tree, same procedures)
#   -o+ -p+ at most 4x dd writing the same bytes
#   peak memory at most 2 KiB per procedure plus 8 MiB, every shape and style
#
# zelscan's exit status is printed with every figure and never stops the
# script: a figure is worth having even from a run that found errors.
#
# Environment knobs: BENCH_RUNS (5), BENCH_SIZES ("10000 50000"),
# BENCH_STYLES ("module files"), BENCH_SHAPES ("dag tree deep"),
# BENCH_TIMEOUT (seconds per run, 300). The workloads are kept in
# BUILD_DIR/bench-work and written again only when missing.

set -u

if [ $# -lt 1 ]; then
    echo "usage: sh bench/run.sh BUILD_DIR" >&2
    exit 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$1" && pwd) || exit 2
ZELSCAN=$BUILD/zelscan
RUN=$BUILD/bench/bench_run
GEN=$HERE/gen_workload.py
WORK=$BUILD/bench-work
RUNS=${BENCH_RUNS:-5}
SIZES=${BENCH_SIZES:-"10000 50000"}
STYLES=${BENCH_STYLES:-"module files"}
SHAPES=${BENCH_SHAPES:-"dag tree deep"}
LIMIT=${BENCH_TIMEOUT:-300}
RESULTS=$WORK/results.txt

if [ ! -x "$RUN" ]; then
    echo "bench: $RUN is missing; build with -DZS_BENCH=ON (make bench)" >&2
    exit 2
fi
if ! command -v python3 >/dev/null 2>&1; then
    echo "bench: python3 is needed to write the workloads" >&2
    exit 2
fi
HAVE_ZS=1
if [ ! -x "$ZELSCAN" ]; then
    echo "bench: note: $ZELSCAN is not built; only the C preprocessors are timed"
    HAVE_ZS=0
fi
HAVE_GCC=1
command -v gcc >/dev/null 2>&1 || { echo "bench: note: gcc not found, skipped"; HAVE_GCC=0; }
HAVE_TCC=1
if ! command -v tcc >/dev/null 2>&1; then
    # Debian's tcc is small; fetch it where we may, else go without.
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
        echo "bench: installing tcc with apt-get"
        apt-get install -y tcc >/dev/null 2>&1 || true
    fi
    if ! command -v tcc >/dev/null 2>&1; then
        echo "bench: note: tcc not available (apt-get install -y tcc); its column is skipped"
        HAVE_TCC=0
    fi
fi

mkdir -p "$WORK" || exit 2
: >"$RESULTS"

# record NAME KEY VALUE: one figure into the results file.
record() { echo "$1 $2 $3" >>"$RESULTS"; }
# get NAME KEY: a figure back from the results file ("-" when missing).
get() {
    v=$(awk -v n="$1" -v k="$2" '$1 == n && $2 == k { v = $3 } END { print v }' "$RESULTS")
    [ -n "$v" ] && echo "$v" || echo "-"
}
val() { sed -n "s/^$1=//p" "$2" | head -n 1; }
median() { tr ' ' '\n' | grep . | sort -n | awk '{ a[NR] = $1 } END { print (NR ? a[int((NR + 1) / 2)] : "-") }'; }

# The source files in the order a pass reads them, for joined.c.
sources_in_order() {
    if [ -f "$1/PROG.OLL" ]; then
        # PROG.OLL names the files, or includes PROG1.OLL, PROG2.OLL, ...
        if grep -q '^#include' "$1/PROG.OLL"; then
            sed -n 's/^#include "\(.*\)"/\1/p' "$1/PROG.OLL" | while read -r part; do cat "$1/$part"; done
        else
            cat "$1/PROG.OLL"
        fi
    else
        echo PROG.ZEL
        ls "$1" | grep -E '^PROG[0-9]+\.ZEL$' | sort -t G -k 2 -n
    fi
}

# workload NAME STYLE SHAPE SIZE: writes the workload once.
workload() {
    dir=$WORK/$1
    if [ -f "$dir/gen.txt" ] && [ -f "$dir/joined.c" ]; then
        return 0
    fi
    rm -rf "$dir" && mkdir -p "$dir" || return 1
    python3 "$GEN" "$dir" --procs "$4" --style "$2" --shape "$3" >"$dir/gen.tmp" || return 1
    (cd "$dir" && sources_in_order "$dir" | tr -d '\r' | while read -r f; do cat "$f"; done) \
        >"$dir/joined.c" || return 1
    mv "$dir/gen.tmp" "$dir/gen.txt"
}

# time_once NAME TAG DIR OUT -- COMMAND...: one timed run, appended to the
# figures of NAME TAG.
time_once() {
    name=$1 tag=$2 dir=$3 out=$4
    shift 5
    "$RUN" -n 1 -C "$dir" -o "$out" -t "$LIMIT" -- "$@" >"$dir/$tag.time"
    echo "$(val median "$dir/$tag.time")" >>"$dir/$tag.times"
    echo "$(val rss_kib "$dir/$tag.time")" >>"$dir/$tag.rsses"
    record "$name" "${tag}_status" "$(val status "$dir/$tag.time")"
}
# settle NAME TAG DIR: the median time and the largest peak of the runs.
settle() {
    record "$1" "${2}_s" "$(median <"$3/$2.times")"
    record "$1" "${2}_rss" "$(sort -n "$3/$2.rsses" | tail -n 1)"
    rm -f "$3/$2.times" "$3/$2.rsses"
}

largest=0
smallest=999999999
for size in $SIZES; do
    [ "$size" -gt "$largest" ] && largest=$size
    [ "$size" -lt "$smallest" ] && smallest=$size
done

echo "bench: $RUNS interleaved runs per figure, sizes $SIZES, work folder $WORK"
for style in $STYLES; do
    if [ "$style" = module ]; then args="PROG.ZEL -idk -rMAIN -tdk"; else args="PROG -rMAIN -tdk"; fi
    for shape in $SHAPES; do
        for size in $SIZES; do
            name=$style-$shape-$size
            dir=$WORK/$name
            printf 'bench: %-18s ' "$name"
            if ! workload "$name" "$style" "$shape" "$size"; then
                echo "writing the workload failed" >&2
                continue
            fi
            record "$name" procedures "$size"
            record "$name" bytes "$(wc -c <"$dir/joined.c" | tr -d ' ')"
            record "$name" paths "$(sed -n 's/.*call paths from MAIN[^:]*: \([0-9]*\).*/\1/p' "$dir/gen.txt")"
            printf '%s bytes, %s call paths ...' "$(get "$name" bytes)" "$(get "$name" paths)"
            timed="zs"
            [ "$shape" = dag ] && timed="zs gcc tcc"
            # The listing's cost is measured once, on the largest dag.
            listing=0
            [ "$shape" = dag ] && [ "$size" = "$largest" ] && listing=1
            for run in $(seq "$RUNS"); do
                for tool in $timed; do
                    case $tool in
                        zs)
                            [ $HAVE_ZS = 1 ] || continue
                            # shellcheck disable=SC2086 # the arguments are words
                            time_once "$name" zs "$dir" "$dir/zelscan.out" -- "$ZELSCAN" $args
                            if [ $listing = 1 ]; then
                                # shellcheck disable=SC2086
                                time_once "$name" zslist "$dir" "$dir/zelscan-listing.out" -- \
                                    "$ZELSCAN" $args -o+ -p+
                            fi
                            ;;
                        gcc)
                            [ $HAVE_GCC = 1 ] || continue
                            time_once "$name" gcc "$dir" /dev/null -- gcc -E -P joined.c -o /dev/null
                            ;;
                        tcc)
                            [ $HAVE_TCC = 1 ] || continue
                            time_once "$name" tcc "$dir" /dev/null -- tcc -E -P joined.c -o /dev/null
                            ;;
                    esac
                done
            done
            for tool in $timed; do
                [ -f "$dir/$tool.times" ] && settle "$name" "$tool" "$dir"
            done
            if [ $listing = 1 ] && [ $HAVE_ZS = 1 ]; then
                settle "$name" zslist "$dir"
                lbytes=$(cat "$dir"/*.P[0-9][0-9] "$dir"/*.POP 2>/dev/null | wc -c | tr -d ' ')
                record "$name" listing_bytes "$lbytes"
                blocks=$(((lbytes + 65535) / 65536))
                for run in $(seq "$RUNS"); do
                    time_once "$name" dd "$dir" /dev/null -- \
                        dd if=/dev/zero of=dd.out bs=65536 count="$blocks"
                done
                settle "$name" dd "$dir"
                rm -f "$dir"/dd.out "$dir"/*.P[0-9][0-9] "$dir"/*.POP
            fi
            [ $HAVE_ZS = 1 ] && record "$name" zs_last "$(grep . "$dir/zelscan.out" | tail -n 1 | tr ' ' '_')"
            echo " done"
        done
    done
done

# verdict VALUE LIMIT: "ok" when VALUE <= LIMIT, else "MISS".
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { if (v == "-") print "-"; else print ((v + 0 <= l + 0) ? "ok" : "MISS") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "-" || b == "-" || b == 0) ? "-" : sprintf("%.2f", a / b) }'; }

echo
echo "Times are medians of $RUNS interleaved runs, in seconds."
printf '%-18s %7s %8s %8s %8s %7s %7s %8s %9s %6s\n' workload MB zelscan gcc tcc zs/gcc zs/tcc \
    "RSS MiB" "KiB/proc" status
for style in $STYLES; do
    for shape in $SHAPES; do
        for size in $SIZES; do
            n=$style-$shape-$size
            [ "$(get "$n" bytes)" = - ] && continue
            awk -v n="$n" -v b="$(get "$n" bytes)" -v zs="$(get "$n" zs_s)" \
                -v gcc="$(get "$n" gcc_s)" -v tcc="$(get "$n" tcc_s)" \
                -v rss="$(get "$n" zs_rss)" -v p="$(get "$n" procedures)" \
                -v st="$(get "$n" zs_status)" '
                function r(a, b) { return (a == "-" || b == "-" || b == 0) ? "-" : sprintf("%.2f", a / b) }
                BEGIN {
                    kib = (rss == "-") ? "-" : sprintf("%.2f", (rss - 8192) / p)
                    mib = (rss == "-") ? "-" : sprintf("%.1f", rss / 1024)
                    printf "%-18s %7.1f %8s %8s %8s %7s %7s %8s %9s %6s\n", n, b / 1e6, zs, gcc, tcc,
                        r(zs, gcc), r(zs, tcc), mib, kib, st
                }'
        done
    done
done

echo
echo "Against the targets:"
for size in $SIZES; do
    n=module-dag-$size
    r=$(ratio "$(get "$n" zs_s)" "$(get "$n" tcc_s)")
    printf '  %-40s %6s  (at most 1.30, aim 1.00)  %s\n' "module $size: zelscan / tcc -E -P" "$r" "$(verdict "$r" 1.30)"
    n=files-dag-$size
    r=$(ratio "$(get "$n" zs_s)" "$(get "$n" gcc_s)")
    printf '  %-40s %6s  (at most 1.00)             %s\n' "files $size: zelscan / gcc -E -P" "$r" "$(verdict "$r" 1.00)"
    r=$(ratio "$(get "$n" zs_s)" "$(get "$n" tcc_s)")
    printf '  %-40s %6s  (aim 1.00)\n' "files $size: zelscan / tcc -E -P" "$r"
done
if [ "$smallest" != "$largest" ]; then
    for style in $STYLES; do
        for shape in $SHAPES; do
            r=$(ratio "$(get "$style-$shape-$largest" zs_s)" "$(get "$style-$shape-$smallest" zs_s)")
            printf '  %-40s %6s  (at most 5.50)             %s\n' \
                "growth $style $shape $smallest to $largest" "$r" "$(verdict "$r" 5.50)"
        done
    done
fi
for style in $STYLES; do
    g=$(get "$style-dag-$largest" zs_s)
    t=$(get "$style-tree-$largest" zs_s)
    pg=$(get "$style-dag-$largest" paths)
    pt=$(get "$style-tree-$largest" paths)
    us=$(awk -v g="$g" -v t="$t" -v pg="$pg" -v pt="$pt" 'BEGIN {
        if (g == "-" || t == "-" || pg == "-" || pt == "-" || pg == pt) { print "-"; exit }
        d = (g - t) * 1e6 / (pg - pt); if (d < 0) d = 0; printf "%.3f", d }')
    printf '  %-40s %6s  (at most 0.50 us)          %s\n' "walk per call path, $style" "$us" "$(verdict "$us" 0.50)"
    n=$style-dag-$largest
    cost=$(awk -v a="$(get "$n" zslist_s)" -v b="$(get "$n" zs_s)" 'BEGIN {
        print (a == "-" || b == "-") ? "-" : ((a - b) > 0 ? a - b : 0) }')
    r=$(ratio "$cost" "$(get "$n" dd_s)")
    printf '  %-40s %6s  (at most 4.00)             %s\n' \
        "-o+ -p+ over dd, $style ($(awk -v b="$(get "$n" listing_bytes)" 'BEGIN { printf "%.0f", b / 1e6 }') MB)" "$r" "$(verdict "$r" 4.00)"
done
for style in $STYLES; do
    for shape in $SHAPES; do
        for size in $SIZES; do
            n=$style-$shape-$size
            rss=$(get "$n" zs_rss)
            [ "$rss" = - ] && continue
            limit=$((2 * size + 8192))
            printf '  %-40s %6s  (at most %d KiB)      %s\n' "peak memory $n" "$rss" "$limit" "$(verdict "$rss" "$limit")"
        done
    done
done

bad=$(awk '$2 ~ /^(gcc|tcc)_status$/ && $3 != "0" { print "  " $1 " " $2 " " $3 }' "$RESULTS")
if [ -n "$bad" ]; then
    echo "note: a C preprocessor did not end with status 0, so its time means little:"
    echo "$bad"
fi
if [ $HAVE_ZS = 1 ]; then
    echo
    echo "zelscan's last line per workload (exit status in the table above):"
    for style in $STYLES; do
        for shape in $SHAPES; do
            for size in $SIZES; do
                n=$style-$shape-$size
                [ "$(get "$n" zs_last)" = - ] && continue
                printf '  %-18s %s\n' "$n" "$(get "$n" zs_last | tr '_' ' ')"
            done
        done
    done
fi
if [ -x "$BUILD/bench/zs_bench" ] && [ -x "$BUILD/bench/gen_program" ]; then
    echo
    echo "In-process pieces (preprocessor and tokenizer, files served from memory):"
    dir=$WORK/inproc
    rm -rf "$dir" && mkdir -p "$dir" &&
        "$BUILD/bench/gen_program" -o "$dir" --style module --procs 3000 >/dev/null &&
        "$BUILD/bench/gen_program" -o "$dir" --style files --procs 100 >/dev/null &&
        "$BUILD/bench/zs_bench" --dir="$dir" 2>&1 | sed -n '/^BM_\|^Benchmark\|^---/p'
fi
echo
echo "Figures are in $RESULTS; zelscan's output of each run is in $WORK/<workload>/zelscan.out."
exit 0
