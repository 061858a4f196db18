#!/usr/bin/env bash
# The Wine session of a test run: "start" makes the prefix (once) and starts one persistent
# wineserver, so that each Windows process of the tests starts in a fraction of a second instead
# of seconds; "stop" ends that wineserver. WINEPREFIX names the prefix.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix of the tests}"
export WINEDEBUG=-all
case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver -w  # the server of the set-up ends first; the persistent one follows
    fi
    # The server must not hold the output of whoever started it open.
    wineserver -p >/dev/null 2>&1 || true  # fails when one runs already, which then serves
    wine cmd /c exit 0 >/dev/null 2>&1
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: WINEPREFIX=DIR $0 start|stop" >&2
    exit 2
    ;;
esac
