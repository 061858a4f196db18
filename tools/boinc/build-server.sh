#!/bin/bash
# Builds the BOINC server from the sources in ../shared/boinc once, into a cache folder outside
# the source tree (default /var/cache/valdrin-boinc/server). A finished build is recognised by
# its stamp file and not built again.
#   tools/boinc/build-server.sh [CACHE_DIR]
set -euo pipefail
cache=${1:-${VALDRIN_BOINC_CACHE:-/var/cache/valdrin-boinc}}
here=$(cd "$(dirname "$0")" && pwd)
tarball=${VALDRIN_BOINC_TARBALL:-$here/../../../shared/boinc/boinc-server_release-1.6.2.tar.xz}
[ -f "$tarball" ] || tarball=/work/shared/boinc/boinc-server_release-1.6.2.tar.xz
src=$cache/server/boinc-server_release-1.6.2
stamp=$cache/server/.built
if [ -f "$stamp" ]; then
    echo "BOINC server already built in $src"
    exit 0
fi
[ -f "$tarball" ] || { echo "build-server.sh: no BOINC source tarball at $tarball" >&2; exit 2; }
mkdir -p "$cache/server"
rm -rf "$src"
tar xf "$tarball" -C "$cache/server"
cd "$src"
jobs=${VALDRIN_BOINC_JOBS:-4}
./_autosetup
./configure --disable-client --disable-manager --enable-server
make -j"$jobs"
touch "$stamp"
echo "BOINC server built in $src"
