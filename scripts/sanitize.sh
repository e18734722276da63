#!/usr/bin/env bash
# Builds everything with AddressSanitizer (LeakSanitizer included) and UndefinedBehaviorSanitizer
# in a build folder of its own and runs the whole test suite there. Any report fails the run.
#
#   scripts/sanitize.sh            the whole suite
#   scripts/sanitize.sh -R exports only the tests whose name matches
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"

"$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
# Only what libraries outside kestrel keep on purpose is suppressed (see the file).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
