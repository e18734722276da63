#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite headless, the Windows
# library's included (built with mingw-w64, run under wine64).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_BUILD_DIR:-$root/build}"

"$root/scripts/bootstrap.sh" --windows
cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_WINDOWS_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
