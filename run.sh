#!/usr/bin/env bash
# The main job on a small default: build valdrin, generate the iq list in the current directory
# when it is missing, and search the default span (or the arguments given, passed to valdrin).
set -euo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
(cd "$src" && cmake --preset release >/dev/null && cmake --build --preset release --target valdrin valdrin-iqlist >/dev/null)
if [ ! -s iqs_selk.txt ]; then
  echo "iqs_selk.txt is missing: generating it with valdrin-iqlist" >&2
  "$src/build/release/tools/valdrin-iqlist"
fi
if [ "$#" -eq 0 ]; then set -- 9751890 9751890; fi
exec "$src/build/release/valdrin" "$@" </dev/null
