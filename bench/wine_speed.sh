#!/usr/bin/env bash
# The speed of the Windows build (build/windows) under Wine beside the Linux build (build/release)
# on range 9751890 with the full list and one thread: alternating runs, the median seconds of the
# range ("Range took" of the work log) and of the whole run, and the ratio Wine / Linux.
# Usage: bench/wine_speed.sh [runs of each, default 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$(mktemp -d)
export WINEPREFIX=${WINEPREFIX:-$root/build/release/wineprefix} WINEDEBUG=-all
trap 'rm -rf "$work"; "$root/tests/windows/wine_session.sh" stop' EXIT
"$root/tests/windows/wine_session.sh" start
"$root/build/release/tools/valdrin-iqlist" -o "$work/iqs_selk.txt" >/dev/null

one_run() {  # one_run linux|wine: prints "<build> <range seconds> <whole seconds>"
  rm -f "$work"/output_korvat_* "$work"/workdone_korvat_* "$work"/digest_korvat_* "$work"/checkpoint_korvat_*
  local start end
  start=$(date +%s.%N)
  if [ "$1" = linux ]; then
    (cd "$work" && "$root/build/release/valdrin" --threads 1 --quiet 9751890 </dev/null >/dev/null)
  else
    (cd "$work" && wine "$root/build/windows/valdrin.exe" --threads 1 --quiet 9751890 </dev/null >/dev/null)
  fi
  end=$(date +%s.%N)
  local took
  took=$(sed -n 's/^Range took \([0-9.]*\) sec\.$/\1/p' "$work/workdone_korvat_9751890-9751890.txt")
  echo "$1 $took $(echo "$end - $start" | bc)"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for i in $(seq "$runs"); do
  one_run linux
  one_run wine
done | tee "$work/results"
for b in linux wine; do
  echo "$b: median range $(grep "^$b " "$work/results" | cut -d' ' -f2 | median) s, median whole run $(grep "^$b " "$work/results" | cut -d' ' -f3 | median) s"
done | tee "$work/medians"
awk '{gsub(",", ""); r[$1] = $4; w[$1] = $9} END {printf "wine / linux: range %.3f, whole run %.3f\n", r["wine:"] / r["linux:"], w["wine:"] / w["linux:"]}' "$work/medians"
