#!/bin/bash
# Cluster efficiency: wall time of 1 process x T threads against K processes x T/K threads
# (mpirun on this machine) on the same span, alternating the two, with the medians and their
# ratio. Run by hand from a directory holding the iq list to use:
#   bench/cluster_efficiency.sh BUILD_DIR NUM1 NUM2 [RUNS] [K] [T]
# (as root, export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 first).
set -euo pipefail
build=$1 num1=$2 num2=$3 runs=${4:-5} k=${5:-3} t=${6:-12}
valdrin=$build/valdrin
[ -r iqs_selk.txt ] || { echo "no iqs_selk.txt here" >&2; exit 2; }
seconds() { local s e; s=$(date +%s.%N); "$@" </dev/null >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
one=() many=()
for ((i = 0; i < runs; i++)); do
  one+=("$(seconds "$valdrin" --quiet --threads "$t" "$num1" "$num2")")
  many+=("$(seconds mpirun --oversubscribe --bind-to none -n "$k" "$valdrin" --quiet --threads $((t / k)) "$num1" "$num2")")
  echo "run $i: 1 x $t: ${one[-1]} s   $k x $((t / k)): ${many[-1]} s   load: $(cut -d' ' -f1-3 /proc/loadavg)"
done
m1=$(printf '%s\n' "${one[@]}" | median)
mk=$(printf '%s\n' "${many[@]}" | median)
echo "medians: 1 x $t: $m1 s, $k x $((t / k)): $mk s, efficiency $(echo "scale=3; $m1 / $mk" | bc)"
