#!/usr/bin/env bash
# Checks the Windows programs as files: each imports only KERNEL32.dll and msvcrt.dll (no DLL of
# the compiler's runtime, no user32.dll, which would keep logoff and shutdown from a console
# program), and none moves a 32- or 64-byte vector to or from its stack frame with an aligned
# move: Windows keeps the stack aligned to 16 bytes only, and GCC does not always realign it there
# (GCC bug 54412), so such a move would fault in a kernel that spills a ymm or zmm register.
# Usage: check_executables.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
status=0
for exe in "$@"; do
  dlls=$("$objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
  echo "$(basename "$exe"): $dlls"
  if [ "$dlls" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "  imports more than KERNEL32.dll and msvcrt.dll" >&2
    status=1
  fi
  spills=$("$objdump" -d "$exe" |
    grep -E 'vmov(aps|apd|dqa|dqa32|dqa64) +(%[yz]mm[0-9]+,[^,]*\(%r[sb]p|[^,]*\(%r[sb]p[^,]*\),%[yz]mm)' || true)
  if [ -n "$spills" ]; then
    echo "  aligned vector moves on the stack:" >&2
    echo "$spills" | head -5 >&2
    status=1
  fi
done
exit $status
