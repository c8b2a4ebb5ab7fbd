#!/bin/sh
# Replays every fuzz target once over the seeds (fuzz/seeds, or the
# target's own fuzz/seeds-TARGET) and over its own folder of
# regressions (fuzz/regressions/TARGET/: every input that ever crashed a
# target or failed one of its checks). The targets are built with
# AddressSanitizer and UndefinedBehaviorSanitizer (make fuzz); any report
# of either, or a failed check, fails the replay.
#
#   sh fuzz/replay.sh FUZZ_BIN_DIR        (make fuzz-replay calls it)
set -u

if [ $# -ne 1 ]; then
    echo "usage: sh fuzz/replay.sh FUZZ_BIN_DIR" >&2
    exit 2
fi
BIN=$1
HERE=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=0
for target in pp_fuzz tokenizer_fuzz zelscan_fuzz lsp_fuzz; do
    if [ ! -x "$BIN/$target" ]; then
        echo "fuzz-replay: $BIN/$target is missing" >&2
        failed=1
        continue
    fi
    # A target whose input is no program has seeds of its own (seeds-TARGET).
    seeds=$HERE/seeds
    [ -d "$HERE/seeds-$target" ] && seeds=$HERE/seeds-$target
    inputs=$(find "$seeds" "$HERE/regressions/$target" -type f ! -name 'README*' ! -name '.*' \
        2>/dev/null | sort)
    count=$(printf '%s\n' "$inputs" | grep -c .)
    # One run per input: libFuzzer runs the files it is given and stops.
    if printf '%s\n' "$inputs" | xargs "$BIN/$target" -timeout=30 -rss_limit_mb=2048 \
        >"$BIN/$target.replay.log" 2>&1; then
        echo "fuzz-replay: $target: $count inputs, no fault"
    else
        echo "fuzz-replay: $target failed; the end of $BIN/$target.replay.log:" >&2
        tail -40 "$BIN/$target.replay.log" >&2
        failed=1
    fi
done
exit $failed
