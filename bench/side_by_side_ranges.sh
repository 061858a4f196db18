#!/usr/bin/env bash
# The plain and the fast path side by side on whole ranges: valdrin single-threaded, run
# alternately with and without --plain, wall seconds per run, the load average, and a checksum of
# the lines (without the dated and the timing lines), which must be the same for both paths.
# Run in a directory that holds iqs_selk.txt:
#   bench/side_by_side_ranges.sh build/release/valdrin 9751890 3
set -euo pipefail
bin="$(realpath "$1")"; range="$2"; reps="${3:-3}"
for i in $(seq 1 "$reps"); do
  for mode in plain fast; do
    opt=(); [ "$mode" = plain ] && opt=(--plain)
    start=$(date +%s.%N)
    "$bin" --threads=1 --quiet "${opt[@]}" "$range" "$range" </dev/null >"side_by_side_$mode.txt" 2>&1
    end=$(date +%s.%N)
    sum=$(grep -v 'Doing range' "side_by_side_$mode.txt" | md5sum | cut -c1-12)
    printf '%s %-5s run %d: %7.2f s  lines %s  load %s\n' "$range" "$mode" "$i" "$(echo "$end - $start" | bc)" \
      "$sum" "$(cut -d' ' -f1-3 /proc/loadavg)"
  done
done
