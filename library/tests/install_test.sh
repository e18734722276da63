#!/usr/bin/env bash
# Installs the library into a temporary prefix and builds two host programs against it: one
# through pkg-config, one through the CMake package. Arguments: build folder, source of the consumer.
set -euo pipefail
build="$1"
consumer="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

timeout 120 cmake --install "$build" --component library --prefix "$work/prefix" >/dev/null
timeout 120 cmake --install "$build" --component development --prefix "$work/prefix" >/dev/null
libdir="$(find "$work/prefix" -name libkestrel32.so -printf '%h\n' | head -n1)"
test -f "$work/prefix/include/kestrel32.h"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
cc -std=c99 -Wall -Werror ${KESTREL_HOST_CFLAGS:-} "$consumer/consumer.c" $(pkg-config --cflags --libs kestrel32) -o "$work/by-pkg-config"
LD_LIBRARY_PATH="$libdir" "$work/by-pkg-config" | grep "^-3 ERRO: Valor do par" >/dev/null

timeout 120 cmake -S "$consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_C_FLAGS="${KESTREL_HOST_CFLAGS:-}" >/dev/null
timeout 120 cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer" >/dev/null   # the CMake package's target carries the library's location
echo "instalação e uso por pkg-config e pelo pacote CMake: ok"
