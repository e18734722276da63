#!/usr/bin/env bash
# Builds the Debian packages into dist/: libkestrel32-0, libkestrel32-qt, libkestrel32-dev, kestrel
# (kestrel and gnre-sim) and kestrel-editores (marimba, tessera, quillon).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_PACKAGE_BUILD_DIR:-$root/build-pacotes}"
dist="$root/dist"

"$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKESTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$dist"
(cd "$build" && cpack -G DEB -B "$dist" >/dev/null)
rm -rf "$dist/_CPack_Packages"
echo "pacotes em $dist:"
ls -1 "$dist"/*.deb
