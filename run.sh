#!/usr/bin/env bash
# The main job on a small default: build valdrin, generate the iq list when it is missing, and
# search the default span (or the ranges given as arguments).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmake --preset release >/dev/null
cmake --build --preset release --target valdrin valdrin-iqlist
if [ ! -s iqs_selk.txt ]; then
  echo "iqs_selk.txt is missing: generating it with valdrin-iqlist"
  "$here/build/release/tools/valdrin-iqlist"
fi
if [ "$#" -eq 0 ]; then set -- 9751890 9751890; fi
exec "$here/build/release/valdrin" "$@" </dev/null
