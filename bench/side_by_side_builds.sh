#!/usr/bin/env bash
# Two builds of valdrin side by side on whole ranges: single-threaded, the builds in turn (A/B
# alternating), for each run the "Range took" seconds of the work log, the wall seconds, the load
# average, and checksums of the console lines (without the dated "Doing range" lines) and of the
# cycles file, which must be the same for both builds. Each run works in its own directory under
# the current one, which must hold iqs_selk.txt:
#   bench/side_by_side_builds.sh BEFORE AFTER RANGE [REPS] [options...]
# options (for example --plain) go to both builds.
set -euo pipefail
a_bin="$(realpath "$1")"; b_bin="$(realpath "$2")"; range="$3"; reps="${4:-3}"; shift 4 || shift $#
here="$(pwd)"
for i in $(seq 1 "$reps"); do
  for side in A B; do
    bin="$a_bin"; [ "$side" = B ] && bin="$b_bin"
    dir="$here/side_by_side_$side"; mkdir -p "$dir"; ln -sf "$here/iqs_selk.txt" "$dir/iqs_selk.txt"
    cd "$dir"
    start=$(date +%s.%N)
    "$bin" --threads=1 --quiet "$@" "$range" "$range" </dev/null >console.txt 2>&1
    end=$(date +%s.%N)
    took=$(sed -n 's/^Range took \(.*\) sec\.$/\1/p' "workdone_korvat_$range-$range.txt")
    lines=$(grep -v 'Doing range' console.txt | md5sum | cut -c1-12)
    cycles=$(md5sum <"output_korvat_$range-$range.txt" | cut -c1-12)
    printf '%s %s run %d: range took %8.3f s  wall %8.2f s  console %s  cycles %s  load %s\n' "$range" "$side" "$i" \
      "$took" "$(echo "$end - $start" | bc)" "$lines" "$cycles" "$(cut -d' ' -f1-3 /proc/loadavg)"
    cd "$here"
  done
done
