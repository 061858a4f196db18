#!/usr/bin/env bash
# Two valdrin binaries side by side on the same search (for ranges searched in parts against whole
# ranges per thread, or any two builds): run in turn, each in a directory of its own, wall seconds
# per run with the load average before it, the sum of the "Range took" seconds, and a checksum of
# the cycles file and the digest file, which must be the same for both.
#   bench/parts_side_by_side.sh A_BIN B_BIN REPS -- valdrin arguments...
# e.g. bench/parts_side_by_side.sh /tmp/base/valdrin build/release/valdrin 3 -- \
#        --digits 9 --iq-list iqs_selk_d9.txt --threads 15 0 83
set -euo pipefail
a="$(realpath "$1")"; b="$(realpath "$2")"; reps="$3"; shift 3
[ "${1:-}" = "--" ] && shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 "$reps"); do
  for which in A B; do
    bin="$a"; [ "$which" = B ] && bin="$b"
    dir="$work/$which"; rm -rf "$dir"; mkdir -p "$dir"
    load="$(cut -d' ' -f1-3 /proc/loadavg)"
    start=$(date +%s.%N)
    (cd "$dir" && "$bin" --quiet "$@" </dev/null >console.txt 2>&1)
    end=$(date +%s.%N)
    took=$(cat "$dir"/workdone_korvat_* | awk '/^Range took/ {s += $3} END {printf "%.1f", s}')
    sum=$(cat "$dir"/output_korvat_* "$dir"/digest_korvat_* | md5sum | cut -c1-12)
    printf '%s run %d: %8.2f s wall  %9s s summed  files %s  load before %s\n' "$which" "$i" \
      "$(echo "$end - $start" | bc)" "$took" "$sum" "$load"
  done
done
