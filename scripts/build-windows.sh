#!/usr/bin/env bash
# Builds kestrel32.dll for Windows with mingw-w64, both kinds from the same sources:
#   build-windows/i686/kestrel32.dll     32-bit (stdcall, undecorated names), for the usual hosts
#   build-windows/x86_64/kestrel32.dll   64-bit
# Installs what it needs first (scripts/bootstrap.sh --windows). --testes also builds the 64-bit
# Windows test programs that the test command runs under wine64. KESTREL_WINDOWS_BUILD_DIR changes the output folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KESTREL_WINDOWS_BUILD_DIR:-$root/build-windows}"
tests=OFF
[ "${1:-}" = "--testes" ] && tests=ON

"$root/scripts/bootstrap.sh" --windows

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
jobs="${KESTREL_BUILD_JOBS:-$(nproc)}"
for arch in i686 x86_64; do
  arch_tests=OFF
  [ "$arch" = x86_64 ] && arch_tests=$tests  # 32-bit programs cannot run on these machines
  mkdir -p "$out/$arch"
  log="$out/$arch/build.log"
  if ! { cmake -S "$root" -B "$out/$arch" -G Ninja \
           -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$arch-w64-mingw32.cmake" \
           -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS="$arch_tests" "${launcher[@]}" &&
         cmake --build "$out/$arch" -j "$jobs"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "build-windows: FALHOU ($arch); registro completo em $log" >&2
    exit 1
  fi
  echo "build-windows: $out/$arch/kestrel32.dll"
done
