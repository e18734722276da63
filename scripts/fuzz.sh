#!/usr/bin/env bash
# Fuzzes the readers of outside input (the library's answer reading, the editors' models, gnre-sim's
# request reading) with libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# clang build folder of its own.
#
#   scripts/fuzz.sh          each harness for 10 seconds
#   scripts/fuzz.sh 3600     each harness for an hour (inputs found are kept in build-fuzz/fuzz/corpus)
#
# A crash stops with the harness's report and the input that caused it (crash-*) in the current folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-10}"

"$root/scripts/bootstrap.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_FUZZ=ON \
  -DKESTREL_SANITIZE=address,undefined -DKESTREL_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_response fuzz_soap_request fuzz_editor_models
ctest --test-dir "$build" -L fuzz --output-on-failure
