#!/usr/bin/env bash
# Fuzzes the readers of outside input (the library's answer reading, the editors' models, gnre-sim's
# request reading) with libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer, in a
# clang build folder of its own.
#
#   scripts/fuzz.sh          each harness for 10 seconds
#   scripts/fuzz.sh 3600     each harness for an hour (inputs found are kept in build-fuzz/fuzz/corpus)
#
# The harnesses run side by side, one processor each, so the whole run takes about the time given.
# KESTREL_JOBS limits the parallel build jobs (default: every processor). At the end each harness's
# executions, executions per second and largest memory are listed.
#
# A crash stops with the harness's report and the input that caused it (crash-*) in the current folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-10}"
jobs="${KESTREL_JOBS:-$(nproc)}"
harnesses=(fuzz_response fuzz_soap_request fuzz_editor_models)

"$root/scripts/bootstrap.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKESTREL_BUILD_TESTS=ON -DKESTREL_FUZZ=ON \
  -DKESTREL_SANITIZE=address,undefined -DKESTREL_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" -j "$jobs" --target "${harnesses[@]}"
status=0
ctest --test-dir "$build" -L fuzz -j "${#harnesses[@]}" --output-on-failure || status=$?

# libFuzzer's final statistics of each harness, from the log ctest keeps of every test's output.
log="$build/Testing/Temporary/LastTest.log"
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     /^stat::number_of_executed_units:/ { runs[name] = $2 }
     /^stat::average_exec_per_sec:/ { speed[name] = $2 }
     /^stat::peak_rss_mb:/ { rss[name] = $2 }
     END { for (name in runs) printf "%-28s %12d execuções  %7d/s  %5d MB no pico\n", name, runs[name], speed[name], rss[name] }' \
  "$log" | sort
exit "$status"
