#!/usr/bin/env bash
# Builds kestrel32.dll for Windows with mingw-w64, both kinds from the same sources:
#   build-windows/i686/kestrel32.dll     32-bit (stdcall, undecorated names), for the usual hosts
#   build-windows/x86_64/kestrel32.dll   64-bit
# Installs what it needs first (scripts/bootstrap.sh --windows).
#   --testes      also builds the Windows test programs of each kind (with DWARF 4 debugging
#                 information, which winedbg reads), that the test command runs under wine: the
#                 64-bit ones under wine64, the 32-bit ones under wine32
#   i686|x86_64   builds that kind alone
# KESTREL_WINDOWS_BUILD_DIR changes the output folder, KESTREL_SHARED_DIR the shared/ folder that
# the tests read.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KESTREL_WINDOWS_BUILD_DIR:-$root/build-windows}"
tests=OFF
archs=(i686 x86_64)
for argument in "$@"; do
  case "$argument" in
    --testes) tests=ON ;;
    i686 | x86_64) archs=("$argument") ;;
    *) echo "uso: $0 [--testes] [i686|x86_64]" >&2; exit 2 ;;
  esac
done

# One install at a time when the two kinds are built at once (the test run builds each alone).
mkdir -p "$out"
flock "$out/.bootstrap.lock" "$root/scripts/bootstrap.sh" --windows

options=(-DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS="$tests")
if command -v ccache >/dev/null 2>&1; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
[ -n "${KESTREL_SHARED_DIR:-}" ] && options+=(-DKESTREL_SHARED_DIR="$KESTREL_SHARED_DIR")
jobs="${KESTREL_BUILD_JOBS:-$(nproc)}"
for arch in "${archs[@]}"; do
  mkdir -p "$out/$arch"
  log="$out/$arch/build.log"
  if ! { cmake -S "$root" -B "$out/$arch" -G Ninja \
           -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$arch-w64-mingw32.cmake" "${options[@]}" &&
         cmake --build "$out/$arch" -j "$jobs"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "build-windows: FALHOU ($arch); registro completo em $log" >&2
    exit 1
  fi
  echo "build-windows: $out/$arch/kestrel32.dll"
done
