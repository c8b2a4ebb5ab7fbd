#!/bin/sh
# Times zelscan on generated programs beside two C preprocessors.
#
#   sh bench/run.sh BUILD_DIR        (make bench calls it with build)
#
# For every style (module, files), shape (graph, tree, chain) and size
# (10000 and 50000 procedures) it generates a program into
# BUILD_DIR/bench-work, times zelscan on it, and times `gcc -E -P` and
# `tcc -E -P` on the same text joined into one file (joined.c). Every time is
# the median of several runs. Then it prints the ratios, the peak resident
# size per procedure, the growth from the small to the large size, the cost
# of writing the listing (-o+ -p+) against dd writing as many bytes, and the
# cost of the walk per call path (graph against tree).
#
# zelscan's exit status is printed with every figure and never stops the
# script: a figure is worth having even from a run that found errors.
#
# Environment knobs: BENCH_RUNS (5), BENCH_SIZES ("10000 50000"),
# BENCH_STYLES ("module files"), BENCH_SHAPES ("graph tree chain"),
# BENCH_TIMEOUT (seconds per run, 300), BENCH_KEEP=1 keeps the workloads.

set -u

if [ $# -lt 1 ]; then
    echo "usage: sh bench/run.sh BUILD_DIR" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
ZELSCAN=$BUILD/zelscan
GEN=$BUILD/bench/gen_program
RUN=$BUILD/bench/bench_run
WORK=$BUILD/bench-work
RUNS=${BENCH_RUNS:-5}
SIZES=${BENCH_SIZES:-"10000 50000"}
STYLES=${BENCH_STYLES:-"module files"}
SHAPES=${BENCH_SHAPES:-"graph tree chain"}
LIMIT=${BENCH_TIMEOUT:-300}
RESULTS=$WORK/results.txt

for tool in "$GEN" "$RUN"; do
    if [ ! -x "$tool" ]; then
        echo "bench: $tool is missing; build with -DZS_BENCH=ON (make bench)" >&2
        exit 2
    fi
done

HAVE_ZS=1
if [ ! -x "$ZELSCAN" ]; then
    echo "bench: note: $ZELSCAN is not built; only the C preprocessors are timed"
    HAVE_ZS=0
fi
HAVE_GCC=1
command -v gcc >/dev/null 2>&1 || { echo "bench: note: gcc not found, skipped"; HAVE_GCC=0; }
HAVE_TCC=1
if ! command -v tcc >/dev/null 2>&1; then
    # Debian's tcc is small; try to fetch it where we may, else go without.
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

# val KEY FILE: the value of a key=value line.
val() { sed -n "s/^$1=//p" "$2" | head -n 1; }

# record NAME KEY VALUE: one figure into the results file.
record() { echo "$1 $2 $3" >>"$RESULTS"; }

# get NAME KEY: a figure back from the results file ("-" when missing).
get() {
    v=$(awk -v n="$1" -v k="$2" '$1 == n && $2 == k { v = $3 } END { print v }' "$RESULTS")
    [ -n "$v" ] && echo "$v" || echo "-"
}

# time_cmd NAME TAG DIR OUT -- COMMAND...: median time, peak size, status.
time_cmd() {
    name=$1 tag=$2 dir=$3 out=$4
    shift 5
    "$RUN" -n "$RUNS" -C "$dir" -o "$out" -t "$LIMIT" -- "$@" >"$dir/$tag.time"
    record "$name" "${tag}_s" "$(val median "$dir/$tag.time")"
    record "$name" "${tag}_rss" "$(val rss_kib "$dir/$tag.time")"
    record "$name" "${tag}_status" "$(val status "$dir/$tag.time")"
}

# Size of the listing files a run wrote (page files and popularity list).
listing_bytes() {
    cat "$1"/*.P[0-9][0-9] "$1"/*.POP 2>/dev/null | wc -c | tr -d ' '
}

largest=0
for size in $SIZES; do
    [ "$size" -gt "$largest" ] && largest=$size
done

echo "bench: $RUNS runs per figure, sizes $SIZES, work folder $WORK"
for style in $STYLES; do
    for shape in $SHAPES; do
        for size in $SIZES; do
            name=$style-$shape-$size
            dir=$WORK/$name
            rm -rf "$dir" && mkdir -p "$dir" || exit 2
            if ! "$GEN" -o "$dir" --style "$style" --shape "$shape" --procs "$size" >"$dir/gen.txt"; then
                echo "bench: generating $name failed" >&2
                continue
            fi
            for key in bytes paths procedures files longest_file; do
                record "$name" "$key" "$(val "$key" "$dir/gen.txt")"
            done
            args=$(val command "$dir/gen.txt" | sed 's/^zelscan //')
            record "$name" args "$(echo "$args" | tr ' ' '_')"
            printf 'bench: %-20s %s bytes, %s call paths ...' "$name" \
                "$(val bytes "$dir/gen.txt")" "$(val paths "$dir/gen.txt")"
            if [ $HAVE_ZS = 1 ]; then
                # shellcheck disable=SC2086 # the arguments are words
                time_cmd "$name" zs "$dir" "$dir/zelscan.out" -- "$ZELSCAN" $args
                record "$name" zs_last "$(grep . "$dir/zelscan.out" | tail -n 1 | tr ' ' '_')"
                record "$name" zs_messages "$(grep -c '^Error\|^Warning' "$dir/zelscan.out")"
                if [ "$shape" = graph ] && [ "$size" = "$largest" ]; then
                    # shellcheck disable=SC2086
                    time_cmd "$name" zslist "$dir" "$dir/zelscan-listing.out" -- \
                        "$ZELSCAN" $args -o+ -p+
                    lbytes=$(listing_bytes "$dir")
                    record "$name" listing_bytes "$lbytes"
                    blocks=$(((lbytes + 65535) / 65536))
                    time_cmd "$name" dd "$dir" /dev/null -- \
                        dd if=/dev/zero of=dd.out bs=65536 count="$blocks"
                    rm -f "$dir"/dd.out "$dir"/*.P[0-9][0-9]
                fi
            fi
            if [ $HAVE_GCC = 1 ]; then
                time_cmd "$name" gcc "$dir" /dev/null -- gcc -E -P joined.c -o /dev/null
            fi
            if [ $HAVE_TCC = 1 ]; then
                time_cmd "$name" tcc "$dir" /dev/null -- tcc -E -P joined.c -o /dev/null
            fi
            echo " done"
            if [ "${BENCH_KEEP:-0}" != 1 ]; then
                find "$dir" -name '*.ZEL' -delete
                rm -f "$dir/joined.c"
            fi
        done
    done
done

echo
echo "Times are medians of $RUNS runs in seconds; ratios are zelscan's time over the other's."
echo "Targets: module style zs/tcc <= 2 (aim 1); one procedure per file zs/gcc <= 1;"
echo "growth (largest/smallest size) <= 5.5 for 5x the procedures; peak size <= 2 KiB"
echo "per procedure + 8 MiB; listing <= 4x dd; walk <= 0.5 us per call path."
echo
printf '%-20s %9s %8s %8s %8s %7s %7s %8s %9s %7s\n' workload MB zelscan gcc tcc zs/gcc zs/tcc \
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
                    printf "%-20s %9.1f %8s %8s %8s %7s %7s %8s %9s %7s\n", n, b / 1e6, zs, gcc, tcc,
                        r(zs, gcc), r(zs, tcc), mib, kib, st
                }'
        done
    done
done

bad=$(awk '$2 ~ /^(gcc|tcc)_status$/ && $3 != "0" { print "  " $1 " " $2 " " $3 }' "$RESULTS")
if [ -n "$bad" ]; then
    echo "note: a C preprocessor did not end with status 0, so its time means little:"
    echo "$bad"
fi

smallest=$largest
for size in $SIZES; do
    [ "$size" -lt "$smallest" ] && smallest=$size
done
if [ $HAVE_ZS = 1 ] && [ "$smallest" != "$largest" ]; then
    echo
    echo "Growth of zelscan's time from $smallest to $largest procedures:"
    for style in $STYLES; do
        for shape in $SHAPES; do
            awk -v n="$style-$shape" -v a="$(get "$style-$shape-$smallest" zs_s)" \
                -v b="$(get "$style-$shape-$largest" zs_s)" 'BEGIN {
                    printf "  %-14s %s\n", n, (a == "-" || b == "-" || a == 0) ? "-" : sprintf("%.2fx", b / a) }'
        done
    done
fi

if [ $HAVE_ZS = 1 ]; then
    echo
    echo "Listing (-o+ -p+) at $largest procedures, call graph:"
    for style in $STYLES; do
        n=$style-graph-$largest
        [ "$(get "$n" listing_bytes)" = - ] && continue
        awk -v n="$n" -v plain="$(get "$n" zs_s)" -v full="$(get "$n" zslist_s)" \
            -v dd="$(get "$n" dd_s)" -v lb="$(get "$n" listing_bytes)" \
            -v st="$(get "$n" zslist_status)" 'BEGIN {
                cost = full - plain
                printf "  %-20s %.1f MB written; run %.3f s, without listing %.3f s, listing %.3f s;", n, lb / 1e6, full, plain, cost
                printf " dd %.3f s; ratio %s; status %s\n", dd, (dd > 0) ? sprintf("%.2f", cost / dd) : "-", st }'
    done
    if echo " $SHAPES " | grep -q ' graph ' && echo " $SHAPES " | grep -q ' tree '; then
        echo
        echo "Walk cost per call path (graph less tree at $largest procedures):"
        for style in $STYLES; do
            awk -v n="$style" -v g="$(get "$style-graph-$largest" zs_s)" \
                -v t="$(get "$style-tree-$largest" zs_s)" \
                -v pg="$(get "$style-graph-$largest" paths)" \
                -v pt="$(get "$style-tree-$largest" paths)" 'BEGIN {
                    if (g == "-" || t == "-" || pg == pt) { printf "  %-8s -\n", n; exit }
                    printf "  %-8s %.3f us per path (%d more paths, %.3f s more)\n", n, (g - t) * 1e6 / (pg - pt), pg - pt, g - t }'
        done
    fi
    echo
    echo "zelscan's last line per workload (exit status in the table above):"
    for style in $STYLES; do
        for shape in $SHAPES; do
            for size in $SIZES; do
                n=$style-$shape-$size
                [ "$(get "$n" zs_last)" = - ] && continue
                printf '  %-20s %s messages; %s\n' "$n" "$(get "$n" zs_messages)" \
                    "$(get "$n" zs_last | tr '_' ' ')"
            done
        done
    done
fi
if [ -x "$BUILD/bench/zs_bench" ]; then
    echo
    echo "In-process pieces (preprocessor and tokenizer, files served from memory):"
    dir=$WORK/inproc
    rm -rf "$dir" && mkdir -p "$dir" &&
        "$GEN" -o "$dir" --style module --procs 3000 >/dev/null &&
        "$GEN" -o "$dir" --style files --procs 100 >/dev/null &&
        "$BUILD/bench/zs_bench" --dir="$dir" 2>&1 | sed -n '/^BM_\|^Benchmark\|^---/p'
fi
echo
echo "Figures are in $RESULTS; zelscan's output of each run is in $WORK/<workload>/zelscan.out."
exit 0
