#!/bin/sh
# Every whole-program case against the Windows build's programs under Wine,
# run by the native case runner in SHARDS processes at once (each Wine
# process takes a tenth of a second to start, mostly waiting), each shard in
# its own scratch folders. Prints every skip with its reason and every
# failure, then one line of totals; fails if any case failed.
#
#   tests/wine_cases.sh NATIVE_BUILD WINDOWS_BUILD [SHARDS]
# with WINE (the loader) and the Wine environment set by the caller.
set -u
native=$1
windows=$2
shards=${3:-4}
: "${WINE:=wine64}"

rm -f "$windows"/cases-*.log
pids=""
i=0
while [ "$i" -lt "$shards" ]; do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$native/case_runner" --windows \
    --scratch "$windows/case_scratch" --zelscan "$WINE $windows/zelscan.exe" \
    --zelpp "$WINE $windows/zelpp.exe" >"$windows/cases-$i.log" 2>&1 &
  pids="$pids $!"
  i=$((i + 1))
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done

# What each shard has to say beyond the cases that passed.
i=0
while [ "$i" -lt "$shards" ]; do
  grep -v -E '^\[ +(RUN|OK) +\]|^\[-+\]|^\[=+\]|^$' "$windows/cases-$i.log"
  i=$((i + 1))
done
cat "$windows"/cases-*.log | awk '
  /^\[  PASSED  \] [0-9]+ test/ { passed += $4 }
  /^\[  FAILED  \] [0-9]+ test/ { failed += $4 }
  /^\[  SKIPPED \] [0-9]+ test/ { skipped += $4 }
  END { printf "windows: %d passed, %d failed, %d skipped\n", passed, failed, skipped }'
exit $status
