#!/bin/sh
# plan_units.sh: how equal the units of a plan really are. Plans the D-digit class in N units with
# valdrin-plan, runs every unit as printed plus --threads 1 --quiet in the current directory (JOBS
# units at a time, default 1), and prints each unit's "Range took" sum from its work log beside
# its estimate, then the median and how far the units stray from it.
#
#   cd /work/data/d10 && sh /path/to/bench/plan_units.sh 10 30 4 > plan_units.txt
#
# The current directory must hold the class's list (valdrin-iqlist --digits D). BIN names the
# build directory (default: build/release beside this script). Timing, not a test: run it by hand
# on a quiet machine and quote the result (doc/search-speed.md).
set -eu

[ "$#" -ge 2 ] || { echo "usage: plan_units.sh D N [JOBS]" >&2; exit 2; }
digits=$1
units=$2
jobs=${3:-1}
bin=${BIN:-$(cd "$(dirname "$0")/.." && pwd)/build/release}

"$bin/tools/valdrin-plan" --digits "$digits" --units "$units" --verbose > plan.txt 2> plan_estimates.txt
# Each unit: valdrin then its arguments; run with one thread, JOBS at a time.
sed 's/^valdrin //' plan.txt | xargs -P "$jobs" -I{} sh -c "\"$bin/valdrin\" --threads 1 --quiet {} </dev/null >/dev/null"

# A unit's work log from its command: the files carry the class, the span and the slice.
n=0
: > plan_took.txt
while IFS= read -r line; do
  n=$((n + 1))
  set -- $line
  shift 3  # valdrin --digits D
  slice=""
  if [ "$1" = "--slice" ]; then
    slice="_slice_$2"
    shift 2
  fi
  tag="d${digits}_"
  [ "$digits" = 15 ] && tag=""
  log="workdone_korvat_${tag}$1-$2${slice}.txt"
  took=$(awk '/^Range took .* sec\.$/ { s += $3 } END { printf "%.3f", s }' "$log")
  estimate=$(sed -n "${n}p" plan_estimates.txt | sed 's/ s:.*//')
  echo "$took $estimate $line" >> plan_took.txt
done < plan.txt

sort -n plan_took.txt | awk '
  { took[NR] = $1; line[NR] = $0 }
  END {
    median = NR % 2 ? took[(NR + 1) / 2] : (took[NR / 2] + took[NR / 2 + 1]) / 2
    low = took[1] / median - 1; high = took[NR] / median - 1
    printf "%d units, Range took summed per unit: median %.3f s, smallest %.3f s (%+.1f %%), largest %.3f s (%+.1f %%)\n",
           NR, median, took[1], 100 * low, took[NR], 100 * high
  }'
echo "per unit (Range took s, estimated s, command):"
cat plan_took.txt
