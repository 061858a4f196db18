#!/bin/sh
# check_coverage.sh: do these valdrin work logs cover every range from NUM1 to NUM2?
#
#   tools/check_coverage.sh NUM1 NUM2 WORKLOG...
#
# A range counts as searched when a work log holds its complete block: its dated
# "Doing range <a>*10e6..." line followed by a "Range took ... sec." line before the next
# "Doing range" line. The script prints the ranges of NUM1..NUM2 that no log covers (as
# spans "a-b"), ranges begun but never completed, and, for each log, whether it ends with the
# closing lines and whether its "found N cycles." matches the "New cycle found!!" lines of the
# cycles file beside it (output_korvat_<...>.txt for workdone_korvat_<...>.txt).
# Exit status: 0 when every range is covered and no log disagrees with its cycles file,
# 1 otherwise, 2 for a wrong command line or an unreadable log.
set -eu

usage() {
  echo "usage: check_coverage.sh NUM1 NUM2 WORKLOG..." >&2
  exit 2
}

[ "$#" -ge 3 ] || usage
num1=$1
num2=$2
shift 2
case "$num1$num2" in
  *[!0-9]*) usage ;;
esac
[ "$num1" -le "$num2" ] || usage
for log in "$@"; do
  if [ ! -r "$log" ] || [ -d "$log" ]; then
    echo "check_coverage.sh: cannot read $log" >&2
    exit 2
  fi
done

status=0

# Each log on its own: the closing lines, and the cycle count against its cycles file.
for log in "$@"; do
  found=$(awk '/^found [0-9]+ cycles\.$/ { n = $2 } END { print n }' "$log")
  closing=$(tail -n 2 "$log" | awk 'NR == 1 && $0 == "all range is done" { a = 1 } NR == 2 && /^found [0-9]+ cycles\.$/ { b = 1 } END { print (a && b) ? "yes" : "no" }')
  if [ "$closing" = no ]; then
    echo "$log: no closing lines: the run did not finish (resume it with valdrin --resume)"
  fi
  dir=$(dirname "$log")
  base=$(basename "$log")
  case "$base" in
    workdone_korvat_*)
      cycles_file="$dir/output_korvat_${base#workdone_korvat_}"
      if [ -n "$found" ] && [ -r "$cycles_file" ]; then
        listed=$(grep -c -x 'New cycle found!!' "$cycles_file" || true)
        if [ "$listed" != "$found" ]; then
          echo "$log: found $found cycles, but $cycles_file lists $listed"
          status=1
        fi
      fi
      ;;
  esac
done

# The complete and the begun blocks of all logs, then the gaps among the complete ones.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk -v complete="$tmp/complete" -v begun="$tmp/begun" '
  function close_block() { if (open != "") print open > begun; open = "" }
  FNR == 1 { close_block() }
  /: Doing range [0-9]+\*10e6\.\.\.$/ {
    close_block()
    line = $0
    sub(/^.*: Doing range /, "", line)
    sub(/\*10e6\.\.\.$/, "", line)
    open = line
    next
  }
  /^Range took .* sec\.$/ { if (open != "") print open > complete; open = "" }
  END { close_block() }
' "$@"
touch "$tmp/complete" "$tmp/begun"
sort -n -u "$tmp/complete" > "$tmp/complete.sorted"
# Begun somewhere and completed nowhere (comm wants the text order, not the numeric one).
sort -u "$tmp/begun" > "$tmp/begun.text"
sort -u "$tmp/complete" > "$tmp/complete.text"
comm -23 "$tmp/begun.text" "$tmp/complete.text" |
  awk -v lo="$num1" -v hi="$num2" '$1 + 0 >= lo + 0 && $1 + 0 <= hi + 0' | sort -n > "$tmp/only_begun"

report=$(awk -v lo="$num1" -v hi="$num2" '
  function gap(a, b) { if (a <= b) { printf "%s%s", (n++ ? " " : ""), (a == b ? a : a "-" b) } }
  BEGIN { next_needed = lo + 0; n = 0 }
  {
    a = $1 + 0
    if (a < lo || a > hi) next
    if (a > next_needed) gap(next_needed, a - 1)
    if (a >= next_needed) next_needed = a + 1
  }
  END { gap(next_needed, hi + 0); if (n) print "" }
' "$tmp/complete.sorted")

if [ -n "$report" ]; then
  echo "ranges not covered: $report"
  status=1
fi
covered=$([ -n "$report" ] && echo no || echo yes)
if [ -s "$tmp/only_begun" ]; then
  echo "ranges begun but not completed: $(tr '\n' ' ' < "$tmp/only_begun" | sed 's/ $//')"
fi
if [ "$covered" = yes ]; then
  echo "ranges $num1 to $num2: every range covered"
fi
exit "$status"
