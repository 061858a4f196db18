#!/bin/bash
# Builds BOINC's API libraries for 64-bit Windows (libboinc_api.a and libboinc.a) with MinGW-w64
# from the sources in ../shared/boinc, by their lib/Makefile.mingw, once, into a cache folder
# outside the source tree (default /var/cache/valdrin-boinc/mingw): a clean copy of the sources
# in src/ (a Linux-configured tree has a config.h that would hide win_build/config.h), the
# objects in build/, the two libraries in lib/ and the headers in include/boinc/. The compiler is
# the one of cmake/mingw-w64-x86_64.cmake: Debian's x86_64-w64-mingw32 g++ with posix threads.
# The Windows edition's valdrin_boinc.exe links them:
#     cmake --preset windows -DVALDRIN_BOINC_MINGW_DIR=/var/cache/valdrin-boinc/mingw
# A finished build is recognised by its stamp file and not built again.
#   tools/boinc/build-mingw-api.sh [CACHE_DIR]
set -euo pipefail
cache=${1:-${VALDRIN_BOINC_CACHE:-/var/cache/valdrin-boinc}}
here=$(cd "$(dirname "$0")" && pwd)
tarball=${VALDRIN_BOINC_TARBALL:-$here/../../../shared/boinc/boinc-server_release-1.6.2.tar.xz}
[ -f "$tarball" ] || tarball=/work/shared/boinc/boinc-server_release-1.6.2.tar.xz
out=$cache/mingw
src=$out/src/boinc-server_release-1.6.2
stamp=$out/.built
if [ -f "$stamp" ]; then
  echo "BOINC API for Windows already built in $out"
  exit 0
fi
[ -f "$tarball" ] || { echo "build-mingw-api.sh: no BOINC source tarball at $tarball" >&2; exit 2; }
tool=x86_64-w64-mingw32
for t in "$tool-gcc-posix" "$tool-g++-posix" "$tool-ar" "$tool-ranlib"; do
  command -v "$t" > /dev/null || { echo "build-mingw-api.sh: $t missing (Debian: g++-mingw-w64-x86-64-posix)" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out/src" "$out/build" "$out/lib" "$out/include/boinc"
tar xf "$tarball" -C "$out/src"
# svn_version.h, which the Makefile makes with generate_svn_version.sh (no repository here: the
# release's version only).
(cd "$src" && sh ./generate_svn_version.sh > /dev/null)
jobs=${VALDRIN_BOINC_JOBS:-4}
# lib/Makefile.mingw holds the rules of both libraries (this tree's api/Makefile.mingw, upstream
# a link to it, is an empty file); it compiles into the current folder.
(cd "$out/build" &&
  make -f "$src/lib/Makefile.mingw" -j"$jobs" BOINC_SRC="$src" \
    CC="$tool-gcc-posix" CXX="$tool-g++-posix" AR="$tool-ar" RANLIB="$tool-ranlib" libboinc.a libboinc_api.a)
for l in libboinc.a libboinc_api.a; do
  "$tool-ranlib" "$out/build/$l"
  cp "$out/build/$l" "$out/lib/"
done
# The headers the app includes, and the ones they include in turn.
cp "$src"/api/*.h "$src"/lib/*.h "$src/win_build/config.h" "$src/version.h" "$src/svn_version.h" "$out/include/boinc/"
touch "$stamp"
echo "BOINC API for Windows built in $out (lib/libboinc_api.a, lib/libboinc.a, include/boinc)"
