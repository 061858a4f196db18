#!/usr/bin/env bash
# Two valdrin binaries side by side on one range, single-threaded, alternately (A, B, A, B, ...):
# the work log's "Range took" seconds of every run and the median of each, with checksums of the
# console lines (without the dated "Doing range" lines) and of the cycles file, which must be the
# same for both. Run in a directory that holds iqs_selk.txt; CORE pins both to one core (default:
# not pinned):
#   bench/ab_range_took.sh OLD/valdrin NEW/valdrin 9751890 10 [CORE]
set -euo pipefail
a="$(realpath "$1")"; b="$(realpath "$2")"; range="$3"; runs="${4:-10}"; core="${5:-}"
pin=(); [ -n "$core" ] && pin=(taskset -c "$core")
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
: >ab_A.txt; : >ab_B.txt
for i in $(seq 1 "$runs"); do
  for side in A B; do
    bin=$a; [ "$side" = B ] && bin=$b
    "${pin[@]}" "$bin" --threads=1 --quiet "$range" "$range" </dev/null >ab_console.txt 2>&1
    took=$(sed -n 's/^Range took \(.*\) sec\.$/\1/p' "workdone_korvat_$range-$range.txt")
    echo "$took" >>"ab_$side.txt"
    lines=$(grep -v 'Doing range' ab_console.txt | md5sum | cut -c1-12)
    cycles=$(md5sum <"output_korvat_$range-$range.txt" | cut -c1-12)
    printf '%s run %2d: %s s  load %s  console %s  cycles %s\n' "$side" "$i" "$took" "$(cut -d' ' -f1-3 /proc/loadavg)" \
      "$lines" "$cycles"
  done
done
ma=$(median <ab_A.txt); mb=$(median <ab_B.txt)
printf 'median A %s s, median B %s s, B/A %s\n' "$ma" "$mb" "$(echo "scale=4; $mb / $ma" | bc)"
