#!/bin/sh
# check_coverage.sh: do these valdrin work logs cover every range from NUM1 to NUM2?
#
#   tools/check_coverage.sh NUM1 NUM2 WORKLOG...
#
# A range counts as searched when a work log holds its complete block: its dated
# "Doing range <a>*10e6..." line followed by a "Range took ... sec." line before the next
# "Doing range" line; or when the complete blocks of its slices (valdrin --slice, "Doing range
# <a>*10e6 slice <first>-<end>...") cover its 10,000 blocks with none missing and none twice.
# A slice alone never counts as its range. The script prints the ranges of NUM1..NUM2 that no log covers (as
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

# The complete and the begun blocks of all logs (whole ranges, and slices as "a first end"),
# the ranges whose slices cover them, then the gaps among the complete ranges.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk -v complete="$tmp/complete" -v begun="$tmp/begun" -v slices="$tmp/slices" -v slices_begun="$tmp/slices_begun" '
  function close_block() {
    if (open != "") print open > begun
    if (open_slice != "") print open_slice > slices_begun
    open = ""; open_slice = ""
  }
  FNR == 1 { close_block() }
  /: Doing range [0-9]+\*10e6\.\.\.$/ {
    close_block()
    line = $0
    sub(/^.*: Doing range /, "", line)
    sub(/\*10e6\.\.\.$/, "", line)
    open = line
    next
  }
  /: Doing range [0-9]+\*10e6 slice [0-9]+-[0-9]+\.\.\.$/ {
    close_block()
    line = $0
    sub(/^.*: Doing range /, "", line)
    sub(/\.\.\.$/, "", line)
    sub(/\*10e6 slice /, " ", line)
    sub(/-/, " ", line)
    open_slice = line
    next
  }
  /^Range took .* sec\.$/ {
    if (open != "") print open > complete
    if (open_slice != "") print open_slice > slices
    open = ""; open_slice = ""
  }
  END { close_block() }
' "$@"
touch "$tmp/complete" "$tmp/begun" "$tmp/slices" "$tmp/slices_begun"
# Each range's complete slices in order: a range they cover exactly is complete; otherwise the
# blocks missing and those held more than once are reported.
sort -n -k1,1 -k2,2 -k3,3 "$tmp/slices" | awk -v complete="$tmp/complete" -v bad="$tmp/slices_bad" '
  function flush() {
    if (!have) return
    if (nextb < 10000) missing = missing " " nextb "-10000"
    if (missing == "" && twice == "") {
      print cur >> complete
    } else {
      text = "range " cur ":"
      if (missing != "") text = text " blocks" missing " missing"
      if (twice != "") text = text (missing != "" ? ";" : "") " blocks" twice " held more than once"
      print text > bad
    }
  }
  !have || $1 != cur { flush(); have = 1; cur = $1; nextb = 0; missing = ""; twice = "" }
  {
    f = $2 + 0; e = $3 + 0
    if (f > nextb) missing = missing " " nextb "-" f
    if (f < nextb) twice = twice " " f "-" (e < nextb ? e : nextb)
    if (e > nextb) nextb = e
  }
  END { flush() }
'
touch "$tmp/slices_bad"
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
# Slices that do not cover a range that no whole block covers either.
while IFS= read -r line; do
  a=${line#range }
  a=${a%%:*}
  if ! grep -q -x "$a" "$tmp/complete.sorted" && [ "$a" -ge "$num1" ] && [ "$a" -le "$num2" ]; then
    echo "slices that do not cover their range: $line"
  fi
done < "$tmp/slices_bad"
if [ -s "$tmp/slices_begun" ]; then
  sort -n -k1,1 -k2,2 -u "$tmp/slices_begun" > "$tmp/slices_begun.sorted"
  sort -n -k1,1 -k2,2 -u "$tmp/slices" > "$tmp/slices.sorted"
  comm -23 "$tmp/slices_begun.sorted" "$tmp/slices.sorted" |
    awk -v lo="$num1" -v hi="$num2" '$1 + 0 >= lo + 0 && $1 + 0 <= hi + 0 { print "slice begun but not completed: range " $1 " blocks " $2 "-" $3 }'
fi
covered=$([ -n "$report" ] && echo no || echo yes)
if [ -s "$tmp/only_begun" ]; then
  echo "ranges begun but not completed: $(tr '\n' ' ' < "$tmp/only_begun" | sed 's/ $//')"
fi
if [ "$covered" = yes ]; then
  echo "ranges $num1 to $num2: every range covered"
fi
exit "$status"
