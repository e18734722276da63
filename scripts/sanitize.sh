#!/usr/bin/env bash
# Builds with sanitizers in a build folder of their own and runs the tests there. Any report
# fails the run.
#
#   scripts/sanitize.sh            AddressSanitizer (LeakSanitizer included) and
#                                  UndefinedBehaviorSanitizer, the whole suite
#   scripts/sanitize.sh -R exports only the tests whose name matches
#   scripts/sanitize.sh thread     ThreadSanitizer: the library and the tests of host programs
#                                  that call from several threads at once or fork after a call
#
# KESTREL_JOBS limits the parallel build and test jobs (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${KESTREL_JOBS:-$(nproc)}"

"$root/scripts/bootstrap.sh"

if [[ "${1:-}" == thread ]]; then
  shift
  build="${KESTREL_TSAN_BUILD_DIR:-$root/build-tsan}"
  cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_BUILD_EDITORS=OFF \
    -DKESTREL_SANITIZE=thread >/dev/null
  cmake --build "$build" -j "$jobs" --target kestrel32 kestrel32_threads_test kestrel32_fork_test
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -R '^kestrel32_(threads|fork)_test$' "$@"
  exit
fi

build="${KESTREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_SANITIZE=address,undefined >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
# Only what libraries outside kestrel keep on purpose is suppressed (see the file).
# intercept_tls_get_addr=0: GCC 12's LeakSanitizer guesses the bounds of a thread's dynamic TLS
# block (libkestrel32's per-thread state, when a program dlopen()s the library) from a glibc 2.19
# header it expects in front of the block. When malloc places the block 16 bytes past a page
# boundary it reads ASan's own chunk header instead, scans a made-up range and dies ("Tracer
# caught signal 11"). Untracked, the block is an ordinary heap block that the thread's TLS points
# to through glibc's table, so what it holds is still searched and nothing in it is reported.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
