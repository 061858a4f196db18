#!/usr/bin/env bash
# The plain path, the fast arithmetic following one pair at a time (--serial) and the default fast
# path (lanes) side by side on whole ranges: valdrin single-threaded, run in turn, wall seconds per
# run, the load average, and a checksum of the lines (without the dated and the timing lines),
# which must be the same for every path. Run in a directory that holds iqs_selk.txt:
#   bench/side_by_side_ranges.sh build/release/valdrin 9751890 3 [modes...]
# modes default to "plain serial fast".
set -euo pipefail
bin="$(realpath "$1")"; range="$2"; reps="${3:-3}"; shift 3 || true
modes=("$@"); [ ${#modes[@]} -eq 0 ] && modes=(plain serial fast)
for i in $(seq 1 "$reps"); do
  for mode in "${modes[@]}"; do
    opt=()
    case "$mode" in plain) opt=(--plain) ;; serial) opt=(--serial) ;; fast) ;; *) echo "unknown mode $mode" >&2; exit 2 ;; esac
    start=$(date +%s.%N)
    "$bin" --threads=1 --quiet "${opt[@]}" "$range" "$range" </dev/null >"side_by_side_$mode.txt" 2>&1
    end=$(date +%s.%N)
    sum=$(grep -v 'Doing range' "side_by_side_$mode.txt" | md5sum | cut -c1-12)
    printf '%s %-6s run %d: %7.2f s  lines %s  load %s\n' "$range" "$mode" "$i" "$(echo "$end - $start" | bc)" \
      "$sum" "$(cut -d' ' -f1-3 /proc/loadavg)"
  done
done
